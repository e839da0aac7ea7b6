// kv_crosscheck: plays one fixed session through a build of the instrument and writes what came
// out (every sample, every state chunk) to a file, or compares it with such a file written by
// another build. The Linux library and the Windows DLL must agree to 1e-9 per sample and to the
// byte in their chunks.
//   kv_crosscheck --plugin LIBRARY --write FILE
//   kv_crosscheck --plugin LIBRARY --compare FILE [--tolerance T]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "harness/NoteList.h"
#include "harness/VstHost.h"

namespace {

// Every file starts with these four bytes and the version, and Decode refuses any other, so files
// of another layout version are rejected.
constexpr char kMagic[4] = {'K', 'V', 'X', 'C'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr double kRateHz = 44100.0;
// Both builds run at this rate and block size, so their sample counts and block boundaries line
// up.
constexpr int kBlockFrames = 256;
constexpr double kDefaultTolerance = 1e-9;

// One named result of the session: samples (both channels, one after the other) or chunk bytes.
struct Record {
  // These values are written as the record's kind byte and checked when reading.
  enum Kind : std::uint8_t { Samples = 1, Chunk = 2 };
  Kind kind = Samples;
  std::string name;
  std::vector<double> samples;
  std::vector<std::uint8_t> bytes;
};

// A chord, a later note over it and a repeated low note, released early enough for the tails.
harness::EventList Phrase() {
  return harness::ParseNoteList("0:48:110:0.30,0:55:90:0.30,0.05:60:100:0.25,0.2:36:127:0.15,0.38:36:64:0.12",
                                kRateHz)
      .events;
}

// Channels are placed one after another, not interleaved: two channels of three samples give L0 L1
// L2 R0 R1 R2.
std::vector<double> Joined(const std::vector<std::vector<double>>& channels) {
  std::vector<double> all;
  for (const auto& c : channels) all.insert(all.end(), c.begin(), c.end());
  return all;
}

// The phrase is scheduled again on every call. The length is seconds times the rate, so 0.6 s
// gives 26460 frames per channel.
bool Play(harness::VstHost& host, harness::Precision precision, double seconds, std::vector<double>& out) {
  std::vector<std::vector<double>> channels;
  host.Schedule(Phrase());
  if (!host.Render(static_cast<std::int64_t>(seconds * kRateHz), precision, channels)) return false;
  out = Joined(channels);
  return true;
}

// The session: every program played, its program chunk taken; edits made by automation during a
// render; the bank chunk; a chunk loaded back into a second instance and played there.
bool RunSession(const std::string& plugin, std::vector<Record>& records, std::string& error) {
  harness::VstHost host;
  if (!host.Load(plugin)) {
    error = host.LastError();
    return false;
  }
  host.SetTempo(128.0);
  host.Open();
  host.SetSampleRate(kRateHz);
  host.SetBlockSize(kBlockFrames);
  host.SetProcessPrecision(harness::Precision::Float64);
  host.Resume();
  // Compare pairs results by position and name, so both builds must add records in the same order.
  const auto addSamples = [&records](std::string name, std::vector<double> samples) {
    records.push_back({Record::Samples, std::move(name), std::move(samples), {}});
  };
  const auto addChunk = [&records](std::string name, std::vector<std::uint8_t> bytes) {
    records.push_back({Record::Chunk, std::move(name), {}, std::move(bytes)});
  };

  // Each program is selected and played, and its program chunk is taken after playing.
  for (int program = 0; program < host.NumPrograms(); ++program) {
    host.SetProgram(program);
    std::vector<double> out;
    if (!Play(host, harness::Precision::Float64, 0.6, out)) {
      error = host.LastError();
      return false;
    }
    addSamples("program " + std::to_string(program), std::move(out));
    addChunk("program chunk " + std::to_string(program), host.GetChunk(true));
  }

  // Single precision, then automation of every parameter in turn between blocks.
  host.SetProgram(17);
  std::vector<double> out;
  if (!Play(host, harness::Precision::Float32, 0.5, out)) {
    error = host.LastError();
    return false;
  }
  addSamples("program 17 in single precision", std::move(out));
  host.SetProgram(3);
  host.Schedule(Phrase());
  std::vector<double> automated;
  // Runs 160 blocks of 256 frames (40960 frames), setting one parameter before each block and
  // cycling through the indices. Values step by 0.61 modulo 1: block 0 sets 0.37, block 1 sets
  // 0.98 and block 2 sets 0.59.
  for (int block = 0; block < 160; ++block) {
    const int index = block % host.NumParams();
    host.SetParameter(index, static_cast<float>(std::fmod(0.37 + 0.61 * block, 1.0)));
    if (!host.ProcessDouble(kBlockFrames)) {
      error = host.LastError();
      return false;
    }
    // Unlike Joined, the output is kept block by block, with channel 0 and then channel 1 for each
    // block.
    for (int c = 0; c < 2; ++c) {
      const auto samples = host.DoubleOutput(c);
      automated.insert(automated.end(), samples.begin(), samples.end());
    }
  }
  addSamples("program 3 under automation", std::move(automated));
  host.SetProgramName("Cross check");
  // The chunk is taken after the automation and the rename, so it carries the edited state. The
  // same bytes are later loaded into the second instance.
  const std::vector<std::uint8_t> edited = host.GetChunk(true);
  addChunk("edited program chunk", edited);
  addChunk("bank chunk", host.GetChunk(false));

  // The edited program loaded into a fresh instance plays as it did where it was made.
  harness::VstHost second;
  if (!second.Load(plugin)) {
    error = second.LastError();
    return false;
  }
  second.SetTempo(128.0);
  // The second instance gets the same tempo, rate and block size, and its chunk is loaded before
  // it plays.
  second.Start(kRateHz, kBlockFrames);
  second.SetChunk(edited, true);
  if (!Play(second, harness::Precision::Float64, 0.6, out)) {
    error = second.LastError();
    return false;
  }
  addSamples("edited program loaded elsewhere", std::move(out));
  addChunk("edited program chunk reloaded", second.GetChunk(true));
  return true;
}

// Writes little-endian on any machine: 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The layout is the magic, the version and the record count, then for each record its kind byte,
// name length, name, a 64-bit element count and the payload. Samples are stored as raw bit
// patterns, so signed zeros and NaN payloads survive exactly.
std::vector<std::uint8_t> Encode(const std::vector<Record>& records) {
  std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
  PutU32(out, kFormatVersion);
  PutU32(out, static_cast<std::uint32_t>(records.size()));
  for (const Record& r : records) {
    out.push_back(r.kind);
    PutU32(out, static_cast<std::uint32_t>(r.name.size()));
    out.insert(out.end(), r.name.begin(), r.name.end());
    if (r.kind == Record::Samples) {
      PutU64(out, r.samples.size());
      for (double s : r.samples) {
        std::uint64_t bits;
        std::memcpy(&bits, &s, sizeof bits);
        PutU64(out, bits);
      }
    } else {
      PutU64(out, r.bytes.size());
      out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    }
  }
  return out;
}

// Reads what Encode wrote; every length is checked against what is left.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : m_Bytes(bytes) {}
  // Written as a subtraction so that a large n cannot overflow the position. The position never
  // passes the end, and a failed take leaves it unchanged.
  bool Take(std::size_t n) {
    if (m_Bytes.size() - m_At < n) return false;
    m_At += n;
    return true;
  }
  bool U8(std::uint8_t& v) {
    if (!Take(1)) return false;
    v = m_Bytes[m_At - 1];
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (!Take(4)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(m_Bytes[m_At - 4 + i]) << (8 * i);
    return true;
  }
  bool U64(std::uint64_t& v) {
    if (!Take(8)) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(m_Bytes[m_At - 8 + i]) << (8 * i);
    return true;
  }
  // Points at the n bytes just taken.
  const std::uint8_t* Last(std::size_t n) const { return m_Bytes.data() + m_At - n; }
  std::size_t Left() const { return m_Bytes.size() - m_At; }

 private:
  // Held by reference, so the vector passed in must outlive the reader.
  const std::vector<std::uint8_t>& m_Bytes;
  std::size_t m_At = 0;
};

bool Decode(const std::vector<std::uint8_t>& bytes, std::vector<Record>& records) {
  Reader in(bytes);
  std::uint32_t version = 0, count = 0;
  if (!in.Take(4) || std::memcmp(in.Last(4), kMagic, 4) != 0 || !in.U32(version) || version != kFormatVersion ||
      !in.U32(count))
    return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    Record r;
    std::uint8_t kind = 0;
    std::uint32_t nameLength = 0;
    std::uint64_t length = 0;
    if (!in.U8(kind) || (kind != Record::Samples && kind != Record::Chunk) || !in.U32(nameLength) ||
        !in.Take(nameLength))
      return false;
    r.kind = static_cast<Record::Kind>(kind);
    r.name.assign(reinterpret_cast<const char*>(in.Last(nameLength)), nameLength);
    if (!in.U64(length)) return false;
    if (r.kind == Record::Samples) {
      // The count is checked before the resize, so a corrupt count cannot cause a huge allocation,
      // and afterwards every U64 in the loop has the bytes it needs.
      if (length > in.Left() / 8) return false;
      r.samples.resize(length);
      for (double& s : r.samples) {
        std::uint64_t bits = 0;
        in.U64(bits);
        std::memcpy(&s, &bits, sizeof s);
      }
    } else {
      if (length > in.Left() || !in.Take(length)) return false;
      r.bytes.assign(in.Last(length), in.Last(length) + length);
    }
    // Records are appended to whatever the caller's vector already holds.
    records.push_back(std::move(r));
  }
  // Bytes left over after the last record also make the file count as incomplete.
  return in.Left() == 0;
}

// Prints each disagreement; answers whether there was none.
bool Compare(const std::vector<Record>& here, const std::vector<Record>& there, double tolerance) {
  // A different count, or a kind or name out of step, ends the comparison at once, because later
  // records could not be paired.
  if (here.size() != there.size()) {
    std::printf("the sessions hold %zu and %zu results\n", here.size(), there.size());
    return false;
  }
  bool same = true;
  double worst = 0.0;
  std::string worstName = "-";
  for (std::size_t i = 0; i < here.size(); ++i) {
    const Record& a = here[i];
    const Record& b = there[i];
    if (a.kind != b.kind || a.name != b.name) {
      std::printf("result %zu is '%s' here and '%s' there\n", i, a.name.c_str(), b.name.c_str());
      return false;
    }
    if (a.kind == Record::Chunk) {
      if (a.bytes != b.bytes) {
        // When one chunk is a prefix of the other, the reported position is the shorter length.
        const auto where = std::mismatch(a.bytes.begin(), a.bytes.end(), b.bytes.begin(), b.bytes.end());
        std::printf("%s: %zu and %zu bytes, first difference at byte %td\n", a.name.c_str(), a.bytes.size(),
                    b.bytes.size(), where.first - a.bytes.begin());
        same = false;
      }
      continue;
    }
    if (a.samples.size() != b.samples.size()) {
      std::printf("%s: %zu and %zu samples\n", a.name.c_str(), a.samples.size(), b.samples.size());
      same = false;
      continue;
    }
    for (std::size_t s = 0; s < a.samples.size(); ++s) {
      const double difference = std::fabs(a.samples[s] - b.samples[s]);
      if (!(difference <= tolerance)) {  // a NaN on either side fails too
        std::printf("%s: sample %zu is %.17g here and %.17g there\n", a.name.c_str(), s, a.samples[s],
                    b.samples[s]);
        same = false;
        // Only the first disagreeing sample of each record is printed.
        break;
      }
      // The largest difference is tracked only among samples within tolerance.
      if (difference > worst) {
        worst = difference;
        worstName = a.name;
      }
    }
  }
  std::printf("%zu results compared; largest sample difference %.3g (%s)\n", here.size(), worst, worstName.c_str());
  return same;
}

// Exit code 2 marks a usage or setup error, kept apart from 1, which main returns when Compare
// finds a disagreement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "kv_crosscheck: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin, writePath, comparePath;
  double tolerance = kDefaultTolerance;
  // Options come in flag and value pairs. An even argc leaves a flag without its value, and the
  // check after the loop rejects that.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--plugin")
      plugin = argv[i + 1];
    else if (flag == "--write")
      writePath = argv[i + 1];
    else if (flag == "--compare")
      comparePath = argv[i + 1];
    else if (flag == "--tolerance")
      tolerance = std::strtod(argv[i + 1], nullptr);
    else
      return Fail("unknown option " + std::string(flag));
  }
  // Exactly one of --write and --compare must be given. A NaN tolerance fails the !(tolerance >=
  // 0.0) test, and text strtod cannot parse reads as 0.
  if (argc % 2 == 0 || plugin.empty() || writePath.empty() == comparePath.empty() || !(tolerance >= 0.0))
    return Fail("usage: kv_crosscheck --plugin LIBRARY (--write FILE | --compare FILE) [--tolerance T]");

  std::vector<Record> records;
  std::string error;
  // The session runs in both modes; when comparing, this build's results are checked against the
  // file's.
  if (!RunSession(plugin, records, error)) return Fail(error);

  if (!writePath.empty()) {
    const std::vector<std::uint8_t> bytes = Encode(records);
    std::ofstream out(writePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write reflects both a failed open and a failed write.
    if (!out) return Fail("cannot write " + writePath);
    std::printf("%zu results written to %s\n", records.size(), writePath.c_str());
    return 0;
  }
  std::ifstream in(comparePath, std::ios::binary);
  if (!in) return Fail("cannot read " + comparePath);
  // Reads the whole file into memory as bytes before decoding.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<Record> reference;
  if (!Decode(bytes, reference)) return Fail(comparePath + " is not a complete session file");
  return Compare(records, reference, tolerance) ? 0 : 1;
}
