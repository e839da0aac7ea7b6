/*
 * Converts between PNG bytes and LiceBitmap through libpng, reading from and writing to memory
 * buffers. Decode checks the signature, creates the libpng structures, and lets ReadImage run
 * every libpng call under its setjmp; it then repacks the RGBA rows into ARGB pixels. Encode
 * repacks pixels into RGBA rows first, and WriteImage appends libpng's output to a vector.
 * DecodeFile and EncodeFile only move whole byte buffers between files and these two. ReadSize
 * takes width and height straight from the header bytes without libpng.
 */
#include "platform/draw/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/Utf8Path.h"

// libpng reports errors by longjmp back into the function that called setjmp. The functions that
// do so keep every object with a destructor in their callers, so the jump skips no destructor.
namespace {

// Read position over the caller's bytes. Position never passes Size because ReadFromMemory checks
// each request first.
struct MemoryReader {
  const uint8_t* Data;
  size_t Size;
  size_t Position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Written as count > Size - Position, which cannot wrap since Position <= Size. A request past
  // the end becomes a libpng error and so a jump back into ReadImage.
  if (reader == nullptr || count > reader->Size - reader->Position) {
    png_error(png, "truncated PNG");
  }
  std::memcpy(out, reader->Data + reader->Position, count);
  reader->Position += count;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  // Each write appends to the vector given to png_set_write_fn, so the encoded file builds up in
  // order in memory.
  out->insert(out->end(), data, data + count);
}

void FlushNothing(png_structp) {}

// Failures are not reported to anyone: an error only jumps back, a warning is dropped.
[[noreturn]] void JumpOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Reads the header, sets the transforms that give 8-bit RGBA, and sizes the buffers. False on error.
bool ReadImage(png_structp png, png_infop info, MemoryReader* reader, std::vector<uint8_t>& rgba,
               std::vector<png_bytep>& rows, png_uint_32& width, png_uint_32& height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, reader, ReadFromMemory);
  // libpng rejects a larger side while reading the header. The area is checked below because two
  // sides at the limit, 16384 x 16384 = 2^28 pixels, still exceed kMaxPixels = 2^25.
  png_set_user_limits(png, PngCodec::kMaxSide, PngCodec::kMaxSide);
  png_read_info(png, info);
  int bitDepth = 0;
  int colourType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  if (static_cast<uint64_t>(width) * height > PngCodec::kMaxPixels) return false;
  // These transforms turn every input into 8-bit RGB with an alpha byte: palette and grey become
  // RGB, a tRNS chunk becomes real alpha, and the filler adds alpha 255 to images that have none.
  if (bitDepth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Lets png_read_image run every pass of an interlaced image into the full rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // After png_read_update_info each row must hold exactly 4 bytes per pixel, the size the buffers
  // below are given.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return false;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  rows.resize(height);
  // Row pointers point into the one contiguous rgba buffer owned by Decode, so rows[y] stays
  // usable after the libpng structures are destroyed.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

bool WriteImage(png_structp png, png_infop info, const LiceBitmap& bitmap, std::vector<png_bytep>& rows,
                std::vector<uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, WriteToVector, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

LiceBitmap PngCodec::Decode(const uint8_t* data, size_t size) {
  // Fewer than 8 bytes or a wrong signature are rejected before any libpng structure is made.
  if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return LiceBitmap{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
  if (png == nullptr) return LiceBitmap{};
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return LiceBitmap{};
  }
  MemoryReader reader{data, size, 0};
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  const bool ok = ReadImage(png, info, &reader, rgba, rows, width, height);
  // Destroyed on both outcomes; the pixel data survives in rgba, which Decode owns.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok || width == 0 || height == 0) return LiceBitmap{};

  LiceBitmap bitmap(static_cast<int>(width), static_cast<int>(height));
  for (png_uint_32 y = 0; y < height; ++y) {
    const uint8_t* in = rows[y];
    uint32_t* out = bitmap.Row(static_cast<int>(y));
    // libpng leaves bytes in R, G, B, A order, while MakePixel takes alpha first.
    for (png_uint_32 x = 0; x < width; ++x, in += 4) out[x] = MakePixel(in[3], in[0], in[1], in[2]);
  }
  return bitmap;
}

bool PngCodec::ReadSize(const uint8_t* data, size_t size, int& width, int& height) {
  // Signature, then the first chunk, which must be the 13-byte header: big-endian width, height.
  if (data == nullptr || size < 24 || png_sig_cmp(data, 0, 8) != 0) return false;
  // Bytes 8..15 hold the first chunk's length and type. Width sits at offset 16 and height at 20,
  // so 24 bytes are the least that can be read.
  if (std::memcmp(data + 8, "\0\0\0\15IHDR", 8) != 0) return false;
  const auto bigEndian = [data](size_t at) {
    return (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) | (uint32_t{data[at + 2]} << 8) |
           uint32_t{data[at + 3]};
  };
  const uint32_t w = bigEndian(16);
  const uint32_t h = bigEndian(20);
  // The same limits as Decode applies, so a size refused here would also be refused on decoding.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || uint64_t{w} * h > kMaxPixels) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

LiceBitmap PngCodec::DecodeFile(const std::string& path) {
  std::FILE* file = OpenRegularFileUtf8(path);
  if (file == nullptr) return LiceBitmap{};
  std::vector<uint8_t> bytes;
  // The file is read in 64 KiB pieces until fread returns 0, which happens at the end of the file
  // and on a read error alike. An empty file then reaches Decode with size 0 and yields an empty
  // bitmap.
  uint8_t buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return Decode(bytes.data(), bytes.size());
}

bool PngCodec::Encode(const LiceBitmap& bitmap, std::vector<uint8_t>& out) {
  out.clear();
  if (bitmap.IsEmpty()) return false;
  // libpng gets a separate RGBA copy because the bitmap holds packed ARGB words with a row span
  // that may exceed the width.
  std::vector<uint8_t> rgba(static_cast<size_t>(bitmap.Width()) * bitmap.Height() * 4);
  std::vector<png_bytep> rows(bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = rgba.data() + static_cast<size_t>(y) * bitmap.Width() * 4;
    rows[y] = row;
    const uint32_t* in = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x, row += 4) {
      row[0] = static_cast<uint8_t>(PixelRed(in[x]));
      row[1] = static_cast<uint8_t>(PixelGreen(in[x]));
      row[2] = static_cast<uint8_t>(PixelBlue(in[x]));
      row[3] = static_cast<uint8_t>(PixelAlpha(in[x]));
    }
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  const bool ok = WriteImage(png, info, bitmap, rows, &out);
  png_destroy_write_struct(&png, &info);
  // A libpng error may leave part of a file in out, so it is emptied to keep the result Encode
  // promises.
  if (!ok) out.clear();
  return ok;
}

bool PngCodec::EncodeFile(const LiceBitmap& bitmap, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!Encode(bitmap, bytes)) return false;
  std::FILE* file = OpenFileUtf8(path, "wb");
  if (file == nullptr) return false;
  // fclose is checked too, since buffered bytes are written out when the file closes and that
  // write can fail.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}
