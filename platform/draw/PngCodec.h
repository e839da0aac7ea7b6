// PNG files to and from bitmaps (libpng). Any format libpng reads comes back as 8-bit ARGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/LiceBitmap.h"

class PngCodec {
 public:
  // Largest side and area accepted when decoding, so a forged header cannot ask for gigabytes.
  static constexpr int kMaxSide = 16384;
  static constexpr uint64_t kMaxPixels = uint64_t{1} << 25;

  // An empty bitmap when the bytes are not a complete, valid PNG.
  static LiceBitmap Decode(const uint8_t* data, size_t size);
  static LiceBitmap DecodeFile(const std::string& path);
  // The size a PNG's header gives, without decoding it; false when the bytes do not start with a
  // PNG signature and header or the size lies outside the limits above.
  static bool ReadSize(const uint8_t* data, size_t size, int& width, int& height);

  // 8-bit RGBA PNG of the bitmap; false (and out emptied) for an empty bitmap or a libpng error.
  static bool Encode(const LiceBitmap& bitmap, std::vector<uint8_t>& out);
  static bool EncodeFile(const LiceBitmap& bitmap, const std::string& path);
};
