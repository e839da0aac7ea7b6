// Stereo WAV output for rendered audio: 16-bit PCM or 32-bit IEEE float, always little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace harness {

enum class WavFormat { Pcm16, Float32 };

// The whole file image. 16-bit samples are clamped to [-1, 1] and scaled by 32767 (NaN writes 0);
// float samples are written as they are. The float form carries the fmt extension size and the
// fact chunk that non-PCM WAV files require. Left and right must have the same length.
std::vector<std::uint8_t> EncodeWav(std::span<const double> left, std::span<const double> right,
                                    std::uint32_t sampleRateHz, WavFormat format);

// Writes EncodeWav's image to `path`. Returns false and fills `error` on failure.
bool WriteWav(const std::string& path, std::span<const double> left, std::span<const double> right,
              std::uint32_t sampleRateHz, WavFormat format, std::string& error);

}  // namespace harness
