/*
 * Builds a complete stereo RIFF/WAVE file image in memory and saves it to disk. EncodeWav works
 * out every chunk size from the frame count and format first, then emits the header fields and
 * interleaved left/right samples through a small little-endian byte appender. WriteWav checks the
 * channel lengths and the 32-bit size limit before it calls EncodeWav, then writes the image with
 * one binary write.
 */
#include "harness/WavWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <limits>

namespace harness {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatIeeeFloat = 3;
constexpr std::uint16_t kChannels = 2;

// Appends each value least significant byte first, whatever the host's byte order; it holds a
// reference, so the vector must outlive it.
class LittleEndianBytes {
 public:
  explicit LittleEndianBytes(std::vector<std::uint8_t>& out) : out_(out) {}
  // The array size of 5 matches a four-letter literal plus its terminating NUL, which is not
  // written.
  void Tag(const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(tag[i]));
  }
  void U16(std::uint16_t v) {
    out_.push_back(std::uint8_t(v & 0xFF));
    out_.push_back(std::uint8_t(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(std::uint8_t((v >> shift) & 0xFF));
  }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  // bit_cast keeps the float's IEEE bits unchanged, so the sample is written as its 32-bit
  // pattern.
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }

 private:
  std::vector<std::uint8_t>& out_;
};

std::int16_t ToPcm16(double x) {
  if (std::isnan(x)) return 0;
  // Clamping before scaling keeps the result within ±32767, so the cast cannot wrap: 0.5 gives
  // 16383.5, which lrint rounds to 16384 in the default mode, and -1.5 gives -32767.
  return static_cast<std::int16_t>(std::lrint(std::clamp(x, -1.0, 1.0) * 32767.0));
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(std::span<const double> left, std::span<const double> right,
                                    std::uint32_t sampleRateHz, WavFormat format) {
  // A longer channel's extra samples are dropped, so frames always pair one left with one right.
  const std::size_t frames = std::min(left.size(), right.size());
  const bool isFloat = format == WavFormat::Float32;
  const std::uint16_t bytesPerSample = isFloat ? 4 : 2;
  const std::uint16_t blockAlign = kChannels * bytesPerSample;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * blockAlign);
  const std::uint32_t fmtBytes = isFloat ? 18 : 16;
  const std::uint32_t factBytes = isFloat ? 12 : 0;  // chunk header and the frame count
  // Counts everything after the RIFF size field; for 100 PCM frames this is 4 + 24 + 0 + 408 =
  // 436, and the image is 444 bytes.
  const std::uint32_t riffBytes = 4 + (8 + fmtBytes) + factBytes + (8 + dataBytes);

  std::vector<std::uint8_t> image;
  // The RIFF tag and size field add 8, so this reserves the exact final size.
  image.reserve(8 + riffBytes);
  LittleEndianBytes out(image);
  out.Tag("RIFF");
  out.U32(riffBytes);
  out.Tag("WAVE");
  out.Tag("fmt ");
  out.U32(fmtBytes);
  out.U16(isFloat ? kFormatIeeeFloat : kFormatPcm);
  out.U16(kChannels);
  out.U32(sampleRateHz);
  // Byte rate: for example, 48000 Hz with a 4-byte PCM frame gives 192000.
  out.U32(sampleRateHz * blockAlign);
  out.U16(blockAlign);
  out.U16(std::uint16_t(bytesPerSample * 8));
  if (isFloat) {
    // These two extra bytes make the float fmt chunk 18 bytes rather than 16.
    out.U16(0);  // no format extension bytes
    out.Tag("fact");
    out.U32(4);
    out.U32(static_cast<std::uint32_t>(frames));
  }
  out.Tag("data");
  out.U32(dataBytes);
  for (std::size_t i = 0; i < frames; ++i) {
    if (isFloat) {
      out.F32(static_cast<float>(left[i]));
      out.F32(static_cast<float>(right[i]));
    } else {
      out.I16(ToPcm16(left[i]));
      out.I16(ToPcm16(right[i]));
    }
  }
  return image;
}

bool WriteWav(const std::string& path, std::span<const double> left, std::span<const double> right,
              std::uint32_t sampleRateHz, WavFormat format, std::string& error) {
  // Rejects unequal lengths, where EncodeWav on its own would silently truncate.
  if (left.size() != right.size()) {
    error = "left and right channels differ in length";
    return false;
  }
  // RIFF sizes are 32-bit; keep the whole file below 4 GiB with room for the headers.
  constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 64;
  const std::uint64_t bytesPerFrame = format == WavFormat::Float32 ? 8 : 4;
  // The 64-bit product cannot overflow, and bytesPerFrame equals EncodeWav's blockAlign for each
  // format.
  if (std::uint64_t(left.size()) * bytesPerFrame > kMaxDataBytes) {
    error = "audio too long for a WAV file";
    return false;
  }
  const std::vector<std::uint8_t> image = EncodeWav(left, right, sampleRateHz, format);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    error = "cannot open '" + path + "' for writing";
    return false;
  }
  file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  file.close();
  // close flushes the buffer, so checking after it catches failures from both the write and the
  // flush.
  if (!file) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace harness
