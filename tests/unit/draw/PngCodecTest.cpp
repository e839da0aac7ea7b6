/*
 * Checks PngCodec on bitmaps of ARGB pixels whose top byte is alpha. Encoding then decoding, in
 * memory and through a file, must return every pixel unchanged, and hand-built grey and palette
 * images must decode to ARGB. Truncated, corrupted, forged or absent input must decode to an empty
 * bitmap, ReadSize must take the dimensions from the header chunk alone, and an empty bitmap must
 * be refused. Gradient supplies varied pixel data, while Crc32 and WithSize forge header sizes
 * with a valid checksum so that a size, not a checksum failure, is what gets rejected.
 */
#include "platform/draw/PngCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each pixel depends on both coordinates through different multipliers, so a swapped channel, a
// transposed image or a row shifted by one changes some pixel.
LiceBitmap Gradient(int width, int height) {
  LiceBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, MakePixel((x * 37 + y * 11) & 0xFF, x * 9, y * 13, (x ^ y) * 5));
  bitmap.SetPixel(0, 0, 0x00FF8040u);  // fully transparent yet coloured: straight alpha keeps it
  return bitmap;
}

// The ASSERTs return from this helper only; checking both sizes first keeps the pixel loop from
// reading beyond the smaller bitmap.
void ExpectSamePixels(const LiceBitmap& a, const LiceBitmap& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

// A 2 x 1 8-bit grey image: black, then grey 200.
const std::vector<uint8_t> kGreyPng{
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0xd1, 0x49, 0x20, 0x56, 0x00, 0x00, 0x00,
    0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x38, 0x01, 0x00, 0x00, 0xcb, 0x00, 0xc9, 0x69, 0xc8,
    0xc3, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// A 2 x 1 palette image: opaque red, then blue with transparency 64.
const std::vector<uint8_t> kPalettePng{
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x03, 0x00, 0x00, 0x00, 0xc3, 0xfc, 0x8f, 0xb8, 0x00, 0x00, 0x00,
    0x06, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0x6c, 0xa1, 0xfd, 0x8e, 0x00, 0x00, 0x00,
    0x02, 0x74, 0x52, 0x4e, 0x53, 0xff, 0x40, 0x93, 0x6b, 0x71, 0xda, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41,
    0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0x04, 0x00, 0x00, 0x04, 0x00, 0x02, 0xbf, 0x7a, 0x3f, 0x4a, 0x00, 0x00,
    0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The PNG chunk checksum (CRC-32, reflected polynomial 0xEDB88320).
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only after a 1 bit is shifted out, with no branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // The final inversion pairs with the all-ones start, as the PNG checksum requires.
  return ~crc;
}

// The image's header with a new size and a matching checksum.
std::vector<uint8_t> WithSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  // PNG stores integers big-endian: after the 8-byte signature and the header's 4-byte length and
  // 4-byte type, width sits at offset 16 and height at 20, most significant byte first; shifts of
  // 24, 16, 8 and 0 pick the bytes.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  const uint32_t crc = Crc32(png.data() + 12, 17);  // chunk type and the 13 header bytes
  // The checksum covers offsets 12 to 28 and is written right after them at 29, so the header
  // stays valid whatever size is forged.
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

}  // namespace

TEST(PngCodecTest, EncodeThenDecodeGivesTheSamePixels) {
  const LiceBitmap original = Gradient(23, 17);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(PngCodec::Encode(original, bytes));
  ExpectSamePixels(PngCodec::Decode(bytes.data(), bytes.size()), original);

  // GoogleTest's TempDir ends with a path separator, so the name is appended directly; the file is
  // removed afterwards so reruns start clean.
  const std::string path = ::testing::TempDir() + "kv_png_round_trip.png";
  ASSERT_TRUE(PngCodec::EncodeFile(original, path));
  ExpectSamePixels(PngCodec::DecodeFile(path), original);
  std::remove(path.c_str());
}

TEST(PngCodecTest, GreyAndPaletteImagesDecodeToArgb) {
  const LiceBitmap grey = PngCodec::Decode(kGreyPng.data(), kGreyPng.size());
  ASSERT_EQ(grey.Width(), 2);
  EXPECT_EQ(grey.GetPixel(0, 0), 0xFF000000u);
  // Grey 200 is 0xC8 copied into red, green and blue, with full alpha since the image carries no
  // transparency.
  EXPECT_EQ(grey.GetPixel(1, 0), 0xFFC8C8C8u);
  const LiceBitmap palette = PngCodec::Decode(kPalettePng.data(), kPalettePng.size());
  ASSERT_EQ(palette.Width(), 2);
  EXPECT_EQ(palette.GetPixel(0, 0), 0xFFFF0000u);
  // The transparency value 64 becomes the alpha byte 0x40 while the palette's blue stays 0xFF, so
  // the decoder keeps straight alpha.
  EXPECT_EQ(palette.GetPixel(1, 0), 0x400000FFu);
}

TEST(PngCodecTest, BadDataGivesAnEmptyBitmap) {
  std::vector<uint8_t> good;
  ASSERT_TRUE(PngCodec::Encode(Gradient(40, 30), good));
  // Re-forging the original size must reproduce the encoder's bytes exactly, which checks the
  // offsets and checksum of WithSize before its forged headers are relied on below.
  ASSERT_EQ(WithSize(good, 40, 30), good);  // the forging helper rewrites the header faithfully
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  // 0 is empty, 7 stops inside the 8-byte signature, 8 is the signature alone, 20 stops inside the
  // header chunk, 40 just past it, and size - 1 loses the last byte of the final checksum.
  for (size_t length : {size_t{0}, size_t{7}, size_t{8}, size_t{20}, size_t{40}, good.size() / 2, good.size() - 1}) {
    cases.push_back({"cut at " + std::to_string(length), std::vector<uint8_t>(good.begin(), good.begin() + length)});
  }
  std::vector<uint8_t> garbage(500);
  // i * 131 + 7 truncated to a byte gives a repeatable, non-constant pattern.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
  cases.push_back({"garbage", garbage});
  std::vector<uint8_t> signedGarbage(good.begin(), good.begin() + 8);
  signedGarbage.insert(signedGarbage.end(), garbage.begin(), garbage.end());
  cases.push_back({"signature then garbage", signedGarbage});
  std::vector<uint8_t> corrupt = good;
  corrupt[corrupt.size() / 2] ^= 0x5A;  // inside the image data: its checksum no longer matches
  cases.push_back({"flipped byte", corrupt});
  // Valid headers asking for more than the decoder accepts, followed by far too little data.
  cases.push_back({"forged side", WithSize(good, 20000, 2)});
  // 20000 x 2 is only 40,000 pixels, while 16000 x 16000 is 256,000,000 with both sides shorter
  // than 20000, so one case has a too-long side and the other only a too-large area.
  cases.push_back({"forged area", WithSize(good, 16000, 16000)});
  cases.push_back({"header checksum wrong", [&] {
                     std::vector<uint8_t> bytes = WithSize(good, 40, 30);
                     // Byte 30 lies inside the header checksum at 29 to 32, so the size fields
                     // stay plausible and only the checksum is wrong.
                     bytes[30] ^= 1;
                     return bytes;
                   }()});

  for (const auto& [name, bytes] : cases) {
    EXPECT_TRUE(PngCodec::Decode(bytes.data(), bytes.size()).IsEmpty()) << name;
  }
  // A null pointer with a nonzero size must still give an empty bitmap.
  EXPECT_TRUE(PngCodec::Decode(nullptr, 100).IsEmpty());
  EXPECT_TRUE(PngCodec::DecodeFile(::testing::TempDir() + "kv_no_such_file.png").IsEmpty());
}

TEST(PngCodecTest, SizeIsReadFromTheHeaderAlone) {
  std::vector<uint8_t> good;
  ASSERT_TRUE(PngCodec::Encode(Gradient(40, 30), good));
  std::vector<uint8_t> corrupt = good;
  corrupt[corrupt.size() / 2] ^= 0x5A;
  std::vector<uint8_t> notHeaderFirst = good;
  // Offset 12 is the first chunk's type, so changing one letter leaves a first chunk that is not
  // the header.
  notHeaderFirst[12] = 'X';
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool read;
    int width, height;
  };
  // 24 bytes end exactly after the height field, before the header checksum, so ReadSize reads the
  // size without that checksum; 23 bytes cut the height and fail.
  const Case cases[] = {
      {"whole file", good, true, 40, 30},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 24), true, 40, 30},
      {"image data broken (found when decoding)", corrupt, true, 40, 30},
      {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 23), false, 0, 0},
      {"first chunk not the header", notHeaderFirst, false, 0, 0},
      {"zero width", WithSize(good, 0, 30), false, 0, 0},
      {"forged side", WithSize(good, 20000, 2), false, 0, 0},
      {"forged area", WithSize(good, 16000, 16000), false, 0, 0},
  };
  for (const Case& c : cases) {
    // Both start at zero for each case, and failing cases expect zero, so a failed read must leave
    // or set them to zero.
    int width = 0, height = 0;
    EXPECT_EQ(PngCodec::ReadSize(c.bytes.data(), c.bytes.size(), width, height), c.read) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(height, c.height) << c.name;
  }
  int width = 0, height = 0;
  EXPECT_FALSE(PngCodec::ReadSize(nullptr, 100, width, height));
}

TEST(PngCodecTest, EmptyBitmapIsNotEncoded) {
  std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(PngCodec::Encode(LiceBitmap{}, bytes));
  // A failed Encode also empties the output vector instead of leaving its earlier contents.
  EXPECT_TRUE(bytes.empty());
  // A directory that does not exist makes the file write fail even for a valid 2 x 2 bitmap.
  EXPECT_FALSE(PngCodec::EncodeFile(LiceBitmap(2, 2), ::testing::TempDir() + "no_such_dir/x.png"));
}
