// The host harness against the stand-in plug-in (tests/host/fixtures/FakeSynth.cpp), which turns
// every note event into an impulse at the frame where the host delivered it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "harness/NoteList.h"
#include "harness/VstHost.h"
#include "harness/WavWriter.h"

namespace {

using harness::EditCall;
using harness::EntryPoint;
using harness::EventList;
using harness::Precision;
using harness::ScheduledEvent;
using harness::VstHost;

constexpr const char* kFakePath = KV_FAKE_SYNTH_PATH;
#ifdef _WIN32
// A system library that loads but exports neither entry point, so Load gets past opening the file
// and fails on the symbol lookup.
constexpr const char* kLibraryWithoutEntry = "kernel32.dll";
#else
constexpr const char* kLibraryWithoutEntry = "libm.so.6";
#endif

void SetFakeFault(const char* fault) {
#ifdef _WIN32
  _putenv_s("KV_FAKE_SYNTH_FAULT", fault);  // an empty value removes it
#else
  if (*fault)
    setenv("KV_FAKE_SYNTH_FAULT", fault, 1);
  else
    unsetenv("KV_FAKE_SYNTH_FAULT");
#endif
}

// The stand-in's effVendorSpecific questions.
enum FakeQuery : vst::VstInt32 {
  kQueryTempoMilliBpm = 1,
  kQuerySamplePos = 2,
  kQueryHostVersion = 3,
  kQueryEntry = 4,
  kQueryMainsOn = 5,
};

vst::VstIntPtr Query(VstHost& host, FakeQuery what) { return host.Dispatch(vst::effVendorSpecific, what); }

// One non-silent output frame, compared whole so a test can state the exact frames and levels it
// expects.
struct Impulse {
  std::int64_t frame;
  double left;
  double right;
  bool operator==(const Impulse&) const = default;
};

void PrintTo(const Impulse& i, std::ostream* os) {
  *os << "{" << i.frame << ", " << i.left << ", " << i.right << "}";
}

// Keeps a frame when either channel is non-zero. Exact comparison is enough because everything
// else in the output is silence. It expects at least two channels of equal length in out.
std::vector<Impulse> Impulses(const std::vector<std::vector<double>>& out) {
  std::vector<Impulse> found;
  for (std::size_t i = 0; i < out[0].size(); ++i)
    if (out[0][i] != 0.0 || out[1][i] != 0.0) found.push_back({std::int64_t(i), out[0][i], out[1][i]});
  return found;
}

// Runs the same schedule once per precision, each with a fresh host, so sample position and
// pending events start from zero both times.
TEST(HarnessEvents, EventsLandOnTheirFramesAcrossBlocksInBothPrecisions) {
  for (const Precision precision : {Precision::Float32, Precision::Float64}) {
    SCOPED_TRACE(precision == Precision::Float32 ? "float" : "double");
    VstHost host;
    ASSERT_TRUE(host.Load(kFakePath)) << host.LastError();
    host.Start(48000.0, 64);
    // Given out of order: the host sorts. Frames sit on both edges of blocks, two share a block,
    // one falls in the short last block and one just past the end of the render.
    host.Schedule(EventList{{250, 0x90, 15, 25},
                            {101, 0x80, 13, 0},
                            {0, 0x90, 10, 20},
                            {64, 0x90, 12, 22},
                            {63, 0x90, 11, 21},
                            {249, 0x90, 14, 24},
                            {100, 0x90, 13, 23}});
    std::vector<std::vector<double>> out;
    ASSERT_TRUE(host.Render(250, precision, out)) << host.LastError();  // blocks 64, 64, 64, 58
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), 250u);
    // The expected levels follow the shown events. For a note-on, left is data2/128 and right is
    // data1/128, so {0, 0x90, 10, 20} gives 20/128 and 10/128. The note-off at 101 gives -13/128
    // on the left and 0 on the right.
    const std::vector<Impulse> expected{{0, 20 / 128.0, 10 / 128.0},  {63, 21 / 128.0, 11 / 128.0},
                                        {64, 22 / 128.0, 12 / 128.0}, {100, 23 / 128.0, 13 / 128.0},
                                        {101, -13 / 128.0, 0.0},      {249, 24 / 128.0, 14 / 128.0}};
    EXPECT_EQ(Impulses(out), expected);
    // Only the event at frame 250 is left, since Render stopped at frame 250.
    EXPECT_EQ(host.PendingEvents(), 1u);
    EXPECT_EQ(host.SamplePosition(), 250);
    EXPECT_EQ(Query(host, kQuerySamplePos), 192);  // the last block's start

    // The event at 250 opens the next block; one scheduled in the past joins it at delta 0.
    host.Schedule(ScheduledEvent{10, 0x90, 16, 26});
    // The check is made in the same precision as the render above, so both output paths are
    // exercised for delta 0.
    ASSERT_TRUE(precision == Precision::Float32 ? host.ProcessFloat(64) : host.ProcessDouble(64));
    const double left0 = precision == Precision::Float32 ? host.FloatOutput(0)[0] : host.DoubleOutput(0)[0];
    // Both note-ons land on frame 0 of this block, so their left levels add: (25 + 26) / 128.
    EXPECT_EQ(left0, (25 + 26) / 128.0);
    EXPECT_EQ(host.PendingEvents(), 0u);

    // 65 frames exceeds the 64 promised to Start, so the host refuses the block instead of sending
    // it to the plug-in.
    EXPECT_FALSE(host.ProcessFloat(65));  // longer than the block size a host promised
  }
}

// Two hosts load one library in one process, so a callback routed to the wrong host would show up
// as swapped tempo, position or counts.
TEST(HarnessHost, BothEntryPointsWorkAndEachCallbackReachesItsOwnHost) {
  VstHost a, b;
  a.SetTempo(120.0);
  b.SetTempo(0.0);  // a host without tempo
  ASSERT_TRUE(a.Load(kFakePath, EntryPoint::VstPluginMain)) << a.LastError();
  ASSERT_TRUE(b.Load(kFakePath, EntryPoint::Main)) << b.LastError();
  EXPECT_STREQ(a.EntrySymbol(), "VSTPluginMain");
  EXPECT_STREQ(b.EntrySymbol(), "main");
  EXPECT_EQ(Query(a, kQueryEntry), 1);
  EXPECT_EQ(Query(b, kQueryEntry), 2);
  // The stand-in asks for the version with a null effect before it has one.
  EXPECT_EQ(Query(a, kQueryHostVersion), 2400);
  EXPECT_EQ(Query(b, kQueryHostVersion), 2400);

  a.Start(44100.0, 32);
  b.Start(44100.0, 32);
  EXPECT_TRUE(a.WantsMidi());
  EXPECT_EQ(Query(b, kQueryMainsOn), 1);
  ASSERT_TRUE(a.ProcessFloat(32));
  ASSERT_TRUE(a.ProcessFloat(32));
  ASSERT_TRUE(b.ProcessDouble(32));
  // The tempo comes back in thousandths of a bpm, so 120.0 reads as 120000, and the host set to
  // 0.0 reports 0.
  EXPECT_EQ(Query(a, kQueryTempoMilliBpm), 120000);
  EXPECT_EQ(Query(b, kQueryTempoMilliBpm), 0);
  // The position is the start of the latest block: a processed two 32-frame blocks, so its second
  // began at 32; b processed one, so it began at 0.
  EXPECT_EQ(Query(a, kQuerySamplePos), 32);
  EXPECT_EQ(Query(b, kQuerySamplePos), 0);
  // The counts follow the blocks each host processed, two for a and one for b, so the time queries
  // reach the right host.
  EXPECT_EQ(a.GetTimeCount(), 2);
  EXPECT_EQ(b.GetTimeCount(), 1);

  a.Unload();  // the other instance of the same library carries on
  EXPECT_FALSE(a.IsLoaded());
  ASSERT_TRUE(b.ProcessDouble(32));
  // b's second block starts at 32 even though a has unloaded, so unloading one instance leaves the
  // library usable by the other.
  EXPECT_EQ(Query(b, kQuerySamplePos), 32);
  b.Suspend();
  EXPECT_EQ(Query(b, kQueryMainsOn), 0);
}

// Each controller event gives one Begin, Automate, End triple, and the values map 127 to 1.0f and
// 0 to 0.0f. The second event at frame 70 falls in the second 64-frame block, so the log has to
// keep order across blocks.
TEST(HarnessHost, EditGesturesFromTheAudioThreadAreLoggedInOrder) {
  VstHost host;
  ASSERT_TRUE(host.Load(kFakePath)) << host.LastError();
  host.Start(44100.0, 64);
  host.Schedule(EventList{{5, 0xB0, 1, 127}, {70, 0xB0, 1, 0}});
  std::vector<std::vector<double>> out;
  ASSERT_TRUE(host.Render(128, Precision::Float32, out));
  using Kind = EditCall::Kind;
  const std::vector<EditCall> expected{{Kind::BeginEdit, 0, 0.0f}, {Kind::Automate, 0, 1.0f},
                                       {Kind::EndEdit, 0, 0.0f},   {Kind::BeginEdit, 0, 0.0f},
                                       {Kind::Automate, 0, 0.0f},  {Kind::EndEdit, 0, 0.0f}};
  EXPECT_EQ(host.EditLog(), expected);
  host.ClearEditLog();
  EXPECT_TRUE(host.EditLog().empty());
}

// Each buffer starts filled with the canary byte, so the host can tell how many bytes the plug-in
// wrote and whether it wrote a terminator.
TEST(HarnessHost, StringBuffersShowWhatThePluginWrote) {
  VstHost host;
  ASSERT_TRUE(host.Load(kFakePath)) << host.LastError();
  host.Open();
  struct Case {
    harness::HostString got;
    std::string text;
    std::size_t bytesWritten;
    bool terminated;
  };
  // An untouched buffer reads back as the whole canary-filled buffer, which is why the
  // out-of-range case expects this string.
  const std::string canary(VstHost::kStringBufferBytes, static_cast<char>(VstHost::kCanaryByte));
  // bytesWritten counts the terminator: "Brightness12" has 12 characters and gives 13, and the
  // empty label gives 1.
  const Case cases[] = {
      {host.ParamName(1), "Brightness12", 13, true},  // longer than 8 bytes: the test sees all 13
      {host.ParamName(2), "Q", 2, true},
      {host.ParamLabel(2), "", 1, true},
      {host.ParamDisplay(0), "0.50", 5, true},
      {host.ParamName(9), canary, 0, false},  // out of range: the plug-in left the buffer alone
      {host.EffectName(), "FakeSynth", 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytesWritten == 0 ? "untouched" : c.text);
    EXPECT_EQ(c.got.text, c.text);
    EXPECT_EQ(c.got.bytesWritten, c.bytesWritten);
    EXPECT_EQ(c.got.terminated, c.terminated);
  }
}

// The chunk sizes follow the counts checked first. A program chunk is 4 bytes plus 4 floats, one
// per parameter. A bank chunk is 4 bytes plus 12 floats, 3 programs of 4 parameters each.
TEST(HarnessHost, ProgramsChunksAndQueriesPassThroughTheDispatcher) {
  VstHost host;
  ASSERT_TRUE(host.Load(kFakePath)) << host.LastError();
  host.Open();
  EXPECT_EQ(host.NumPrograms(), 3);
  EXPECT_EQ(host.NumParams(), 4);
  EXPECT_EQ(host.ProgramNameIndexed(2).text, "Dark");
  host.SetProgram(1);
  EXPECT_EQ(host.GetProgram(), 1);
  EXPECT_EQ(host.ProgramName().text, "Bright");
  host.SetProgramName("Loud");
  EXPECT_EQ(host.ProgramNameIndexed(1).text, "Loud");

  host.SetParameter(0, 0.125f);
  const std::vector<std::uint8_t> program = host.GetChunk(true);
  EXPECT_EQ(program.size(), 4u + 4 * sizeof(float));
  // The parameter is changed after the chunk is taken, so a successful SetChunk must bring back
  // 0.125f.
  host.SetParameter(0, 0.75f);
  EXPECT_EQ(host.SetChunk(program, true), 1);
  EXPECT_EQ(host.GetParameter(0), 0.125f);

  const std::vector<std::uint8_t> bank = host.GetChunk(false);
  EXPECT_EQ(bank.size(), 4u + 12 * sizeof(float));
  host.SetProgram(2);
  host.SetParameter(3, 0.875f);
  // The bank was captured before 0.875f was set, so loading it restores parameter 3 of the current
  // program to 0.4f.
  EXPECT_EQ(host.SetChunk(bank, false), 1);
  EXPECT_EQ(host.GetParameter(3), 0.4f);
  EXPECT_EQ(host.SetChunk(program, false), 0);  // the stand-in rejects a program chunk as a bank

  EXPECT_EQ(host.CanDo("receiveVstMidiEvent"), 1);
  EXPECT_EQ(host.CanDo("offline"), -1);
  // EditorRect is optional, so the test asserts a value exists before reading the bottom and right
  // edges.
  const auto rect = host.EditorRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->bottom, 120);
  EXPECT_EQ(rect->right, 200);
}

// Each case checks for a readable reason, for IsLoaded being false, and for a dispatch on the
// failed host answering 0 without reaching any plug-in.
TEST(HarnessHost, LoadFailuresSayWhyAndLeaveNothingLoaded) {
  const struct {
    const char* path;
    EntryPoint entry;
    const char* fault;  // what the stand-in is told to do wrong
    const char* message;
  } cases[] = {
      {"/nonexistent/NoSuch.so", EntryPoint::Auto, "", "cannot load '/nonexistent/NoSuch.so'"},
      {kLibraryWithoutEntry, EntryPoint::Auto, "", "has no VSTPluginMain or main entry point"},
      {kLibraryWithoutEntry, EntryPoint::VstPluginMain, "", "has no VSTPluginMain entry point"},
      {kFakePath, EntryPoint::Main, "no-effect", "returned no effect"},
      {kFakePath, EntryPoint::Auto, "bad-magic", "returned an effect with bad magic 0x12345678"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.fault);
    VstHost host;
    SetFakeFault(c.fault);
    const bool loaded = host.Load(c.path, c.entry);
    SetFakeFault("");
    EXPECT_FALSE(loaded);
    EXPECT_NE(host.LastError().find(c.message), std::string::npos) << host.LastError();
    EXPECT_FALSE(host.IsLoaded());
    EXPECT_EQ(host.Dispatch(vst::effGetProgram), 0);
  }
}

// The RIFF size is the file minus its first 8 bytes. For PCM that is 4 ('WAVE') + 24 (fmt) + 8
// (data header) + 8 samples = 44. For float it is 4 + 26 + 12 (fact) + 8 + 16 = 66.
TEST(HarnessWav, HeadersAndSamplesAreLittleEndian) {
  const std::vector<double> left{0.5, -1.5};
  const std::vector<double> right{-0.25, std::numeric_limits<double>::quiet_NaN()};
  const std::vector<std::uint8_t> pcm = harness::EncodeWav(left, right, 48000, harness::WavFormat::Pcm16);
  const std::vector<std::uint8_t> expectedPcm{
      'R',  'I',  'F',  'F',  44, 0, 0, 0, 'W', 'A', 'V', 'E',                                         //
      'f',  'm',  't',  ' ',  16, 0, 0, 0, 1,   0,   2,   0,   0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0,  //
      4,    0,    16,   0,                                                                             //
      'd',  'a',  't',  'a',  8,  0, 0, 0,                                                             //
      0x00, 0x40, 0x00, 0xE0,  // 0.5 -> 16384, -0.25 -> -8192
      0x01, 0x80, 0x00, 0x00,  // -1.5 clamps to -32767, NaN writes 0
  };
  EXPECT_EQ(pcm, expectedPcm);

  const std::vector<std::uint8_t> flt = harness::EncodeWav(left, right, 44100, harness::WavFormat::Float32);
  const std::vector<std::uint8_t> expectedFloatHeader{
      'R',  'I',  'F',  'F',  66, 0, 0, 0, 'W', 'A', 'V', 'E',                                         //
      'f',  'm',  't',  ' ',  18, 0, 0, 0, 3,   0,   2,   0,   0x44, 0xAC, 0, 0, 0x20, 0x62, 0x05, 0,  //
      8,    0,    32,   0,    0,  0,                                                                   //
      'f',  'a',  'c',  't',  4,  0, 0, 0, 2,   0,   0,   0,                                           //
      'd',  'a',  't',  'a',  16, 0, 0, 0,                                                             //
      0x00, 0x00, 0x00, 0x3F,  // 0.5f, not clamped
      0x00, 0x00, 0x80, 0xBE,  // -0.25f
      0x00, 0x00, 0xC0, 0xBF,  // -1.5f
  };
  // Only the header and the first three samples are compared. The last 4 bytes hold the NaN as a
  // float, and its bit pattern is left unchecked.
  ASSERT_EQ(flt.size(), expectedFloatHeader.size() + 4);
  EXPECT_TRUE(std::equal(expectedFloatHeader.begin(), expectedFloatHeader.end(), flt.begin()));

  std::string error;
  EXPECT_FALSE(
      harness::WriteWav("/nonexistent/dir/out.wav", left, right, 48000, harness::WavFormat::Pcm16, error));
  // The failure message must name the path that could not be written.
  EXPECT_NE(error.find("/nonexistent/dir/out.wav"), std::string::npos);
  const auto path = std::filesystem::temp_directory_path() / "kv_harness_test.wav";
  ASSERT_TRUE(harness::WriteWav(path.string(), left, right, 48000, harness::WavFormat::Pcm16, error))
      << error;
  // The written file must be exactly as long as the buffer EncodeWav returned for the same input.
  EXPECT_EQ(std::filesystem::file_size(path), pcm.size());
  std::filesystem::remove(path);
}

// The parsed events against the expected ones, field by field.
void ExpectEvents(const EventList& parsed, const EventList& expected) {
  // An ASSERT inside a void helper returns only from the helper, so the calling test goes on after
  // a size mismatch.
  ASSERT_EQ(parsed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parsed[i].frame, expected[i].frame);
    EXPECT_EQ(parsed[i].status, expected[i].status);
    EXPECT_EQ(parsed[i].data1, expected[i].data1);
    EXPECT_EQ(parsed[i].data2, expected[i].data2);
  }
}

// At a rate of 1000, seconds become frames times 1000. The second note starts at 0.5 s and lasts
// 0.0001 s, so its release lands on frame 501, after its note-on at 500. At frame 500 both
// releases sort before that note-on. Spaces around entries are accepted.
TEST(HarnessNoteList, ParsesIntoSortedFrameEventsWithReleasesFirst) {
  const harness::ParseResult r =
      harness::ParseNoteList(" 0:60:100:0.5, 0.5:60:80:0.0001 ,0.25:64:90:0.25", 1000.0);
  ASSERT_TRUE(r.ok()) << r.error;
  const EventList expected{{0, 0x90, 60, 100}, {250, 0x90, 64, 90}, {500, 0x80, 60, 0},
                           {500, 0x80, 64, 0}, {500, 0x90, 60, 80}, {501, 0x80, 60, 0}};
  ExpectEvents(r.events, expected);
  // The last event is the release at 0.5 + 0.0001 s, measured in seconds rather than frames.
  EXPECT_DOUBLE_EQ(r.lastEventSeconds, 0.5001);
}

// Each message is only a substring, so the checks pin which entry or field is blamed, not the
// whole wording. Every failure must also leave events empty.
TEST(HarnessNoteList, RejectsMalformedEntriesNamingTheEntry) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "empty"},
      {"0:60:100", "note 1"},
      {"0:60:100:0.5:1", "expected start_seconds"},
      {"x:60:100:0.5", "start"},
      {"-1:60:100:0.5", "start"},
      {"0:128:100:0.5", "note must be"},
      {"0:60.5:100:0.5", "note must be"},
      {"0:60:0:0.5", "velocity"},
      {"0:60:100:0", "duration"},
      {"0:60:100:nan", "duration"},
      {"0:60:100:0.5,", "note 2"},
      {"0:60:100:0.5,,1:60:100:0.5", "note 2"},
      {"0:60:100:0.5,1e300:60:100:1", "note 2 \"1e300:60:100:1\": time out of range"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const harness::ParseResult r = harness::ParseNoteList(text, 44100.0);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(message), std::string::npos) << r.error;
    EXPECT_TRUE(r.events.empty());
  }
}

using Bytes = std::vector<std::uint8_t>;

// Each int is cut to its low byte, which lets tests write byte tables as plain int literals.
void Append(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}

// Writes a 4-byte tag, then the body length as a big-endian 32-bit value, then the body, with no
// padding. The tag must have at least 4 characters.
void AppendChunk(Bytes& out, const char* tag, const Bytes& body) {
  out.insert(out.end(), tag, tag + 4);
  const auto n = static_cast<std::uint32_t>(body.size());
  Append(out, {int(n >> 24), int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF)});
  out.insert(out.end(), body.begin(), body.end());
}

// The header stores format and track count as one low byte each, with a zero high byte, and the
// division big-endian. A non-negative trackCount overrides the count so a header can claim tracks
// the file does not hold.
Bytes MidiFile(int format, int division, const std::vector<Bytes>& tracks, int trackCount = -1) {
  Bytes file;
  const int n = trackCount < 0 ? int(tracks.size()) : trackCount;
  AppendChunk(file, "MThd",
              Bytes{0, std::uint8_t(format), 0, std::uint8_t(n), std::uint8_t(division >> 8),
                    std::uint8_t(division & 0xFF)});
  for (const Bytes& t : tracks) AppendChunk(file, "MTrk", t);
  return file;
}

// Format 1: a tempo track (60 bpm, then 120 bpm from beat 1) and a note track with running
// status, a SysEx that cancels it, a one-data-byte message and bytes after its end-of-track.
// An unknown chunk sits between the tracks.
Bytes TinyMidiFile() {
  Bytes tempo;
  Append(tempo, {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x60, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00,
                 0xFF, 0x2F, 0x00});
  Bytes notes;
  Append(notes, {0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x81,
                 0x40, 0x91, 0x40, 0x50, 0x00, 0xC1, 0x05, 0x00, 0xFF, 0x2F, 0x00, 0x12, 0x34});
  // The header claims 2 tracks but only the tempo track is passed. The note track is appended
  // after the unknown chunk, so the parser has to skip it to find the second track.
  Bytes file = MidiFile(1, 96, {tempo}, 2);
  AppendChunk(file, "XTRA", Bytes{1, 2, 3});
  AppendChunk(file, "MTrk", notes);
  return file;
}

TEST(HarnessMidiFile, ReadsTracksThroughTheTempoMap) {
  const harness::ParseResult r = harness::ParseMidiFile(TinyMidiFile(), 1000.0);
  ASSERT_TRUE(r.ok()) << r.error;
  // Tick 96 at 60 bpm is 1 s; 192 more ticks at 120 bpm make 2 s.
  const EventList expected{{0, 0x90, 60, 100}, {1000, 0x90, 60, 0}, {2000, 0x91, 64, 80}, {2000, 0xC1, 5, 0}};
  ExpectEvents(r.events, expected);
  EXPECT_DOUBLE_EQ(r.firstTempoBpm, 60.0);
  EXPECT_DOUBLE_EQ(r.lastEventSeconds, 2.0);

  // SMPTE timing: 25 frames of 40 ticks make 1000 ticks a second, whatever the tempo says.
  Bytes smpteTrack;
  Append(smpteTrack, {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x87, 0x68, 0x90, 0x3C, 0x64});
  // The division's high byte 0xE7 is a negative frame rate and its low byte the ticks per frame,
  // which is how this header selects SMPTE timing.
  const harness::ParseResult smpte = harness::ParseMidiFile(MidiFile(0, 0xE728, {smpteTrack}), 1000.0);
  ASSERT_TRUE(smpte.ok()) << smpte.error;
  ASSERT_EQ(smpte.events.size(), 1u);
  EXPECT_EQ(smpte.events[0].frame, 1000);
}

TEST(HarnessMidiFile, EveryTruncationAndKnownGarbageIsRejected) {
  const Bytes whole = TinyMidiFile();
  // Every strict prefix is tried, from zero bytes up to one short of the whole file, and each must
  // fail with no partial events.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const harness::ParseResult r = harness::ParseMidiFile(std::span(whole.data(), n), 44100.0);
    EXPECT_FALSE(r.ok()) << "accepted the first " << n << " bytes";
    EXPECT_TRUE(r.events.empty());
  }

  const auto track = [](std::initializer_list<int> bytes) {
    Bytes b;
    Append(b, bytes);
    return b;
  };
  Bytes badHeader = MidiFile(0, 96, {track({0x00, 0x90, 0x3C, 0x64})});
  // Bytes 4 to 7 are the header's big-endian length field, so setting byte 7 makes the length 255
  // instead of 6.
  badHeader[7] = 0xFF;  // header length far past the end
  const std::pair<Bytes, const char*> cases[] = {
      {track({'R', 'I', 'F', 'F', 0, 0, 0, 0}), "no MThd header"},
      {badHeader, "bad header length"},
      {MidiFile(2, 96, {track({0x00, 0xFF, 0x2F, 0x00})}), "format 2"},
      {MidiFile(1, 96, {}, 0), "no tracks"},
      {MidiFile(1, 0, {track({0x00, 0xFF, 0x2F, 0x00})}), "division of zero"},
      {MidiFile(1, 96, {track({0x00, 0x90, 0x3C, 0x64})}, 3), "announces 3 tracks, file holds 1"},
      {MidiFile(0, 96, {track({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64})}), "delta time"},
      {MidiFile(0, 96, {track({0x00, 0x3C, 0x64})}), "no running status"},
      {MidiFile(0, 96, {track({0x00, 0x90, 0x3C, 0x64, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C, 0x64})}),
       "no running status"},  // a SysEx cancels running status
      {MidiFile(0, 96, {track({0x00, 0x90, 0x3C, 0x80})}), "above 127"},
      {MidiFile(0, 96, {track({0x00, 0x90, 0x3C})}), "truncated channel message"},
      {MidiFile(0, 96, {track({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1})}), "length other than 3"},
      {MidiFile(0, 96, {track({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00})}), "zero microseconds"},
      {MidiFile(0, 96, {track({0x00, 0xFF, 0x01, 0x7F, 'a'})}), "longer than its track"},
      {MidiFile(0, 96, {track({0x00, 0xF0, 0x05, 0x7E})}), "SysEx longer"},
      {MidiFile(0, 96, {track({0x00, 0xF8})}), "system message"},
      {MidiFile(0, 0xE700, {track({0x00, 0x90, 0x3C, 0x64})}), "bad SMPTE division"},
  };
  for (const auto& [bytes, message] : cases) {
    SCOPED_TRACE(message);
    const harness::ParseResult r = harness::ParseMidiFile(bytes, 44100.0);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(message), std::string::npos) << r.error;
  }

  // ReadMidiFile has to name the path in its error when the file cannot be opened.
  const harness::ParseResult missing = harness::ReadMidiFile("/nonexistent/song.mid", 44100.0);
  EXPECT_NE(missing.error.find("/nonexistent/song.mid"), std::string::npos) << missing.error;
}

}  // namespace
