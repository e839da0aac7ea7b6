// Editor bitmaps, shared by every editor in the process and kept until the library unloads. A
// bitmap's size comes from its header when an editor first asks for it; its pixels are decoded
// the first time something draws or reads them, once however many instances use it. Hosts make
// instances to scan a plug-in and per track without opening their windows, and those decode
// nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/draw/LiceBitmap.h"

struct EmbeddedResource;

class SharedBitmap {
 public:
  SharedBitmap(const EmbeddedResource& resource, int width, int height);
  // Pixels made in memory, decoded already.
  explicit SharedBitmap(LiceBitmap pixels);

  int Width() const { return m_Width; }    // pixels, from the header
  int Height() const { return m_Height; }  // pixels, from the header
  // Decoded on the first call (any thread); null when the bytes do not decode after all.
  const LiceBitmap* Pixels() const;
  bool IsDecoded() const;
  // A pixel of the decoded bitmap (decoding it first); 0 outside it or when it does not decode.
  uint32_t GetPixel(int x, int y) const;

 private:
  const EmbeddedResource* m_Resource;  // null for pixels made in memory
  int m_Width;
  int m_Height;
  mutable std::once_flag m_Decoding;
  mutable std::unique_ptr<LiceBitmap> m_Pixels;
  mutable std::atomic<bool> m_Decoded{false};
};

class BitmapCache {
 public:
  static BitmapCache& Instance();

  // The bitmap of an embedded resource, not yet decoded; null when the library does not carry
  // it or its bytes do not start as a PNG.
  const SharedBitmap* Find(int resourceNumber);
  // The same, decoded.
  const LiceBitmap* Load(int resourceNumber);
  int DecodedCount();

 private:
  BitmapCache() = default;
  std::mutex m_Mutex;
  std::map<int, std::unique_ptr<SharedBitmap>> m_Bitmaps;  // null entries remember failures
};
