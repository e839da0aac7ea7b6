// Fuzz target of the state chunk reader, through the host's effSetChunk: input byte 0 chooses
// the form (bit 0 set: bank), the rest is the chunk. A refused chunk must change nothing; an
// accepted one must leave values in range and a playable, finite, clipped sound.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "base/ParameterIds.h"
#include "fuzz/FuzzDriver.h"
#include "harness/VstHost.h"

namespace {

constexpr int kBlock = 64;
constexpr float kClip = 3.1622777f;

harness::VstHost& Host() {
  static harness::VstHost* host = [] {
    auto* h = new harness::VstHost;
    if (!h->Load(KV_PLUGIN_PATH)) FuzzFinding(h->LastError().c_str());
    h->SetTempo(0.0);
    h->Start(44100.0, kBlock);
    return h;
  }();
  return *host;
}

std::vector<std::uint8_t> Tagged(std::uint8_t form, const std::vector<std::uint8_t>& chunk) {
  std::vector<std::uint8_t> out(chunk.size() + 1, form);
  std::copy(chunk.begin(), chunk.end(), out.begin() + 1);
  return out;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  harness::VstHost& host = Host();
  host.SetProgram(17);
  host.SetParameter(ParameterIndex::kDistortionType, 0.6f);
  const auto program = host.GetChunk(true);
  const auto bank = host.GetChunk(false);
  host.SetProgram(0);
  return {Tagged(0, program),
          Tagged(1, bank),
          Tagged(0, std::vector<std::uint8_t>(program.begin() + 8, program.end())),  // no header
          Tagged(1, std::vector<std::uint8_t>(bank.begin(), bank.end() - 8))};         // no trailer
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  harness::VstHost& host = Host();
  const bool bank = data[0] & 1;
  const std::span<const std::uint8_t> chunk(data + 1, size - 1);
  const auto before = host.GetChunk(false);
  if (host.SetChunk(chunk, !bank) == 0) {
    if (host.GetChunk(false) != before) FuzzFinding("a refused chunk changed the state");
    return 0;
  }
  for (int i = 0; i < host.NumParams(); ++i) {
    const float v = host.GetParameter(i);
    if (!(v >= 0.0f && v <= 1.0f)) FuzzFinding("a loaded parameter is out of its range");
  }
  if (host.GetChunk(true).size() != 5388) FuzzFinding("the loaded state does not save whole");
  host.Schedule({{host.SamplePosition(), 0x90, 48, 120}, {host.SamplePosition() + kBlock * 3, 0x80, 48, 0}});
  for (int b = 0; b < 4; ++b) {
    if (!host.ProcessFloat(kBlock)) FuzzFinding("a block failed");
    for (int c = 0; c < 2; ++c)
      for (float x : host.FloatOutput(c))
        if (!std::isfinite(x) || std::fabs(x) > kClip) FuzzFinding("a sample is not finite or past the clip");
  }
  return 0;
}
