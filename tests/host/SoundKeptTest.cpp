// The instrument's sound, kept against reference renders: every factory program plays the same
// few notes in a fresh instance, and a few programs play again with every effect unit on. Each
// render is kept as a hash of its exact output, and, for the case where a faster computation
// changes the last bits, as its peak, four short excerpts and the level of every block: those
// must then stay within -100 dB of the peak.
//
// Every note-on and note-off falls on the first frame of a host block.
//
// Re-making the references (after a deliberate change of the sound), from a built tree:
//   KV_SOUND_KEPT_WRITE=tests/host/data/sound-kept.bin build/tests/kv_host_tests
//     --gtest_filter=SoundKeptReferences.*   (one command line)
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness/EffectSettings.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"

namespace {

using harness::Precision;
using harness::ScheduledEvent;
using harness::VstHost;
using host_test::Peak;
using host_test::Rms;

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kBlocks = 100;
constexpr int kExcerpts = 4;
constexpr int kExcerptFrames = 64;
constexpr int kChannels = 2;
constexpr int kPrograms = 128;
constexpr double kAllowedDifference = 1e-5;  // -100 dB against the render's peak
constexpr std::uint32_t kMagic = 0x4B53564B;  // "KVSK"
constexpr std::uint32_t kVersion = 1;
constexpr const char* kReferenceFile = KV_TEST_DATA_DIR "/sound-kept.bin";

// A low note alone, a second one over it, the first released while a third starts, then all
// released and a tail for the releases and the echoes: (block, status, key, velocity).
struct BlockEvent {
  int block;
  std::uint8_t status;
  std::uint8_t key;
  std::uint8_t velocity;
};
constexpr BlockEvent kNotes[] = {
    {2, 0x90, 48, 100}, {24, 0x90, 67, 80}, {44, 0x80, 48, 0},
    {44, 0x90, 60, 127}, {64, 0x80, 67, 0}, {64, 0x80, 60, 0},
};

// The programs that play a second time with every effect on: the start-up program, a kick that
// stays as it is, a pad and a lead.
constexpr int kEffectsOnPrograms[] = {0, 6, 97, 103};

struct Case {
  int program;
  bool allEffects;
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (int p = 0; p < kPrograms; ++p) cases.push_back({p, false});
  for (int p : kEffectsOnPrograms) cases.push_back({p, true});
  return cases;
}

std::string CaseName(const Case& c) {
  return "program " + std::to_string(c.program) + (c.allEffects ? " with every effect" : "");
}

using Render = host_test::Channels;

Render RenderCase(const Case& c) {
  host_test::HostedInstrument kv(kRate, kBlock, 120.0);
  EXPECT_TRUE(kv.Loaded());
  VstHost& host = kv.host;
  host.SetProcessPrecision(Precision::Float64);
  host.SetProgram(c.program);
  if (c.allEffects) {
    harness::SwitchAllEffectsOn(host);
  }
  for (const BlockEvent& e : kNotes) {
    host.Schedule(ScheduledEvent{static_cast<std::int64_t>(e.block) * kBlock, e.status, e.key,
                                 e.velocity});
  }
  Render out = kv.Render(static_cast<std::int64_t>(kBlocks) * kBlock);
  out.resize(kChannels);
  for (auto& channel : out) channel.resize(static_cast<std::size_t>(kBlocks) * kBlock, 0.0);
  return out;
}

// What is kept of one render.
struct Record {
  std::uint64_t hash = 0;
  double peak = 0.0;
  std::array<std::uint32_t, kExcerpts> excerptAt{};  // first frame of each excerpt
  std::array<std::array<std::array<float, kExcerptFrames>, kChannels>, kExcerpts> excerpt{};
  std::array<std::array<float, kChannels>, kBlocks> blockRms{};
};

// FNV-1a over the bits of every sample, channel after channel.
std::uint64_t HashOf(const Render& r) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const auto& channel : r) {
    for (double v : channel) {
      std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
      for (int b = 0; b < 8; ++b, bits >>= 8) h = (h ^ (bits & 0xFF)) * 0x100000001B3ull;
    }
  }
  return h;
}

double BlockRms(const std::vector<double>& channel, int block) {
  const auto begin = static_cast<std::size_t>(block) * kBlock;
  return Rms(channel, begin, begin + kBlock);
}

// The excerpts lie at the loudest block of each quarter of the render, where a difference
// shows best.
Record Keep(const Render& r) {
  Record rec;
  rec.hash = HashOf(r);
  rec.peak = Peak(r);
  for (int b = 0; b < kBlocks; ++b)
    for (int c = 0; c < kChannels; ++c)
      rec.blockRms[b][c] = static_cast<float>(BlockRms(r[c], b));
  constexpr int kQuarter = kBlocks / kExcerpts;
  for (int e = 0; e < kExcerpts; ++e) {
    int loudest = e * kQuarter;
    for (int b = e * kQuarter; b < (e + 1) * kQuarter; ++b) {
      if (rec.blockRms[b][0] + rec.blockRms[b][1] > rec.blockRms[loudest][0] + rec.blockRms[loudest][1])
        loudest = b;
    }
    // Mid-block, away from any event.
    rec.excerptAt[e] = static_cast<std::uint32_t>(loudest * kBlock + kBlock / 2);
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < kExcerptFrames; ++i)
        rec.excerpt[e][c][i] = static_cast<float>(r[c][rec.excerptAt[e] + i]);
  }
  return rec;
}

// ---- The reference file: little-endian throughout.

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}
void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int b = 0; b < 8; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}

struct Reader {
  const std::vector<std::uint8_t>& bytes;
  std::size_t at = 0;
  bool ok = true;
  std::uint64_t Get(int count) {
    if (at + count > bytes.size()) {
      ok = false;
      return 0;
    }
    std::uint64_t v = 0;
    for (int b = 0; b < count; ++b) v |= static_cast<std::uint64_t>(bytes[at++]) << (8 * b);
    return v;
  }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Get(4)); }
  float F32() { return std::bit_cast<float>(U32()); }
};

std::vector<std::uint8_t> Encode(const std::vector<Record>& records) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t v : {kMagic, kVersion, static_cast<std::uint32_t>(records.size()),
                          static_cast<std::uint32_t>(kBlocks), static_cast<std::uint32_t>(kExcerpts),
                          static_cast<std::uint32_t>(kExcerptFrames)}) {
    PutU32(out, v);
  }
  for (const Record& r : records) {
    PutU64(out, r.hash);
    PutU64(out, std::bit_cast<std::uint64_t>(r.peak));
    for (std::uint32_t at : r.excerptAt) PutU32(out, at);
    for (const auto& e : r.excerpt)
      for (const auto& channel : e)
        for (float v : channel) PutU32(out, std::bit_cast<std::uint32_t>(v));
    for (const auto& block : r.blockRms)
      for (float v : block) PutU32(out, std::bit_cast<std::uint32_t>(v));
  }
  return out;
}

// Empty when the file is missing or was written for another render layout.
std::vector<Record> Decode(const std::vector<std::uint8_t>& bytes) {
  Reader in{bytes};
  if (in.U32() != kMagic || in.U32() != kVersion) return {};
  const std::uint32_t count = in.U32();
  if (in.U32() != kBlocks || in.U32() != kExcerpts || in.U32() != kExcerptFrames) return {};
  std::vector<Record> records(count);
  for (Record& r : records) {
    r.hash = in.Get(8);
    r.peak = std::bit_cast<double>(in.Get(8));
    for (std::uint32_t& at : r.excerptAt) at = in.U32();
    for (auto& e : r.excerpt)
      for (auto& channel : e)
        for (float& v : channel) v = in.F32();
    for (auto& block : r.blockRms)
      for (float& v : block) v = in.F32();
  }
  if (!in.ok || in.at != bytes.size()) return {};
  return records;
}

std::vector<Record> LoadReferences() {
  std::ifstream file(kReferenceFile, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  return Decode(bytes);
}

// Largest difference against the reference, relative to its peak; 0 when bit-identical.
double RelativeDifference(const Record& ref, const Render& r, std::string& where) {
  double worst = 0.0;
  auto consider = [&](double difference, const std::string& at) {
    if (difference > worst) {
      worst = difference;
      where = at;
    }
  };
  for (int e = 0; e < kExcerpts; ++e) {
    for (int c = 0; c < kChannels; ++c) {
      for (int i = 0; i < kExcerptFrames; ++i) {
        const std::size_t frame = ref.excerptAt[e] + static_cast<std::size_t>(i);
        if (frame >= r[c].size()) {
          consider(1.0, "an excerpt beyond the render");
          continue;
        }
        consider(std::fabs(r[c][frame] - ref.excerpt[e][c][i]),
                 "frame " + std::to_string(frame) + " channel " + std::to_string(c));
      }
    }
  }
  for (int b = 0; b < kBlocks; ++b)
    for (int c = 0; c < kChannels; ++c)
      consider(std::fabs(BlockRms(r[c], b) - ref.blockRms[b][c]),
               "the level of block " + std::to_string(b) + " channel " + std::to_string(c));
  return ref.peak > 0.0 ? worst / ref.peak : worst;
}

// The cases run in shards, so that a test runner spreads them over its cores.
constexpr int kShards = 8;

class SoundKeptTest : public ::testing::TestWithParam<int> {};

TEST_P(SoundKeptTest, RendersMatchTheReferences) {
  const std::vector<Record> references = LoadReferences();
  const std::vector<Case> cases = AllCases();
  ASSERT_EQ(references.size(), cases.size())
      << kReferenceFile << " is missing or was made for other renders";
  for (std::size_t k = static_cast<std::size_t>(GetParam()); k < cases.size(); k += kShards) {
    const Render r = RenderCase(cases[k]);
    const Record& ref = references[k];
    if (HashOf(r) == ref.hash) continue;
    std::string where;
    const double difference = RelativeDifference(ref, r, where);
    const double decibels = 20.0 * std::log10(std::max(difference, 1e-300));
    EXPECT_LT(difference, kAllowedDifference)
        << CaseName(cases[k]) << " differs from its reference by " << decibels << " dB at " << where;
    std::printf("%s: not bit-identical, %.1f dB against its peak\n", CaseName(cases[k]).c_str(),
                decibels);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, SoundKeptTest, ::testing::Range(0, kShards));

// Not a check: writes the reference file named by KV_SOUND_KEPT_WRITE.
TEST(SoundKeptReferences, WriteReferences) {
  const char* path = std::getenv("KV_SOUND_KEPT_WRITE");
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "KV_SOUND_KEPT_WRITE names no file";
  std::vector<Record> records;
  for (const Case& c : AllCases()) records.push_back(Keep(RenderCase(c)));
  const std::vector<std::uint8_t> bytes = Encode(records);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << "cannot write " << path;
  EXPECT_EQ(Decode(bytes).size(), records.size());
}

}  // namespace
