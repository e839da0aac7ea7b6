/*
 * Turns two kinds of input into a ParseResult of ScheduledEvents stamped with sample frames and
 * sorted by time. One is a text list of start:note:velocity:duration entries separated by commas,
 * each becoming a note-on and a note-off. The other is a standard MIDI file of format 0 or 1, read
 * through ByteReader: ReadTrack turns each MTrk body into tick-stamped events and tempo changes, a
 * tempo map turns ticks into seconds, and SecondsToFrame turns seconds into frames. ReadMidiFile
 * loads a file under a size cap and hands the bytes to ParseMidiFile; any failure yields an error
 * string and no events.
 */
#include "harness/NoteList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace harness {

namespace {

// Past this many frames llround and the block arithmetic would lose their meaning.
constexpr double kMaxFrames = 1e15;
constexpr std::uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 bpm, the file format's default
// 64 << 20 bytes is 64 MiB; ReadMidiFile refuses larger files before allocating a buffer for them.
constexpr std::uintmax_t kMaxMidiFileBytes = 64u << 20;

// Strips only space, tab, newline and carriage return from both ends; any other whitespace stays
// and then fails number parsing.
std::string_view Trim(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The whole trimmed field must be one number: "1.5" parses, while "1.5s" and "1 .5" do not, and
// inf or nan results from from_chars are refused by the isfinite check.
bool ParseWhole(std::string_view s, double& out) {
  s = Trim(s);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Integer form: "60" parses, "60.0" stops at the dot and fails, and values beyond int range fail
// through the error code.
bool ParseWhole(std::string_view s, int& out) {
  s = Trim(s);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// A note-on with velocity 0 counts as a release, not a start.
bool IsNoteOn(const ScheduledEvent& e) { return (e.status & 0xF0) == 0x90 && e.data2 > 0; }

// Rounds to the nearest frame: 0.5 s at 44100 Hz is frame 22050. NaN, negative and too-large
// products fail the range test, since any comparison with NaN is false.
bool SecondsToFrame(double seconds, double sampleRateHz, std::int64_t& frame) {
  const double frames = seconds * sampleRateHz;
  if (!(frames >= 0.0 && frames < kMaxFrames)) return false;
  frame = std::llround(frames);
  return true;
}

// Big-endian reads that never step past the end; the first failed read latches `failed`.
class ByteReader {
 public:
  // Each fixed-size read checks Remaining first and, when too few bytes are left, returns false
  // without moving.
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }

  // Skips all n bytes or none.
  bool Skip(std::size_t n) {
    if (n > Remaining()) return false;
    pos_ += n;
    return true;
  }
  bool U8(std::uint8_t& out) {
    if (Remaining() < 1) return false;
    out = bytes_[pos_++];
    return true;
  }
  bool Peek(std::uint8_t& out) const {
    if (Remaining() < 1) return false;
    out = bytes_[pos_];
    return true;
  }
  // Reads big-endian: bytes 01 E0 give 480.
  bool U16(std::uint16_t& out) {
    if (Remaining() < 2) return false;
    out = static_cast<std::uint16_t>((bytes_[pos_] << 8) | bytes_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool U32(std::uint32_t& out) {
    if (Remaining() < 4) return false;
    out = (std::uint32_t{bytes_[pos_]} << 24) | (std::uint32_t{bytes_[pos_ + 1]} << 16) |
          (std::uint32_t{bytes_[pos_ + 2]} << 8) | std::uint32_t{bytes_[pos_ + 3]};
    pos_ += 4;
    return true;
  }
  // Compares the tag's characters byte for byte and advances only on a match, so a failed check
  // leaves the position where it was.
  bool Tag(std::string_view expected) {
    if (Remaining() < expected.size()) return false;
    const bool match = std::equal(expected.begin(), expected.end(), bytes_.begin() + pos_,
                                  [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
    if (match) pos_ += expected.size();
    return match;
  }
  // Variable-length quantity: at most four bytes, 28 bits.
  bool VarLen(std::uint32_t& out) {
    // Takes seven bits per byte, with the high bit meaning another byte follows: 81 48 gives (1 <<
    // 7) | 0x48 = 200. A fourth byte with its high bit set, or running out of bytes, returns false
    // with the bytes read so far consumed.
    out = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!U8(b)) return false;
      out = (out << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// A channel message at its absolute tick, before tempo conversion.
struct TickEvent {
  std::uint64_t tick = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

// A tempo meta event at its absolute tick.
struct TempoChange {
  std::uint64_t tick = 0;
  std::uint32_t microsPerQuarter = kDefaultMicrosPerQuarter;
};

// Reads one MTrk body. Returns an empty string on success, else what was wrong.
std::string ReadTrack(std::span<const std::uint8_t> body, std::vector<TickEvent>& events,
                      std::vector<TempoChange>& tempos) {
  ByteReader in(body);
  // Absolute tick as the running sum of deltas; 64 bits keep summed 28-bit deltas from wrapping.
  std::uint64_t tick = 0;
  std::uint8_t running = 0;  // running status; 0 = none
  while (!in.AtEnd()) {
    std::uint32_t delta = 0;
    if (!in.VarLen(delta)) return "bad or truncated delta time";
    tick += delta;
    std::uint8_t status = 0;
    // Peeks rather than reads: under running status this byte is the first data byte and must stay
    // for the channel-message read below.
    if (!in.Peek(status)) return "event missing after delta time";
    if (status >= 0x80) {
      in.Skip(1);
    } else if (running != 0) {
      status = running;
    } else {
      return "data byte without a status (no running status)";
    }

    if (status == 0xFF) {
      // Meta and SysEx events cancel running status, so a data byte straight after them is an
      // error.
      running = 0;
      std::uint8_t type = 0;
      std::uint32_t length = 0;
      if (!in.U8(type) || !in.VarLen(length)) return "truncated meta event";
      // Checked before any payload read, so the three U8 reads of a tempo event and the Skip below
      // cannot fall short.
      if (length > in.Remaining()) return "meta event longer than its track";
      if (type == 0x2F) return {};  // end of track: anything after it is not part of the track
      if (type == 0x51) {
        if (length != 3) return "tempo event with length other than 3";
        std::uint8_t b0 = 0, b1 = 0, b2 = 0;
        in.U8(b0);
        in.U8(b1);
        in.U8(b2);
        // Assembles three bytes big-endian: 07 A1 20 is 500000, the default tempo.
        const std::uint32_t micros = (std::uint32_t{b0} << 16) | (std::uint32_t{b1} << 8) | b2;
        // Refused because firstTempoBpm divides by the tempo at tick 0, and a zero tempo would
        // place every later event at the same time.
        if (micros == 0) return "tempo of zero microseconds per quarter note";
        tempos.push_back({tick, micros});
      } else {
        in.Skip(length);
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      running = 0;
      std::uint32_t length = 0;
      if (!in.VarLen(length)) return "truncated SysEx length";
      if (!in.Skip(length)) return "SysEx longer than its track";
      continue;
    }
    // Covers 0xF1 to 0xFE; 0xFF was handled above.
    if (status > 0xF0) return "system message not allowed in a MIDI file";

    // Running status is set before the data are read; the event is still refused if they are
    // truncated or above 127.
    running = status;
    const std::uint8_t kind = status & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte and the other channel
    // messages carry two; data2 stays 0 for the one-byte kinds.
    const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    TickEvent e{tick, status, 0, 0};
    if (!in.U8(e.data1) || (dataBytes == 2 && !in.U8(e.data2))) return "truncated channel message";
    if (e.data1 >= 0x80 || e.data2 >= 0x80) return "channel message data byte above 127";
    events.push_back(e);
  }
  // Running out of bytes without an end-of-track event is accepted.
  return {};
}

}  // namespace

ParseResult ParseNoteList(std::string_view text, double sampleRateHz) {
  ParseResult result;
  // Every failure empties events and lastEventSeconds, so a caller never sees a partial list next
  // to an error.
  auto fail = [&result](std::string message) {
    result.events.clear();
    result.lastEventSeconds = 0.0;
    result.error = std::move(message);
    return result;
  };
  if (!(sampleRateHz > 0.0)) return fail("sample rate must be positive");
  if (Trim(text).empty()) return fail("note list is empty");
  int entryNumber = 0;
  std::size_t start = 0;
  // The <= lets the text after the last comma form an entry: "0:60:100:1," yields a second, empty
  // entry, which then fails as note 2.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view entry = Trim(text.substr(start, comma - start));
    start = comma + 1;
    ++entryNumber;
    const std::string where = "note " + std::to_string(entryNumber) + " \"" + std::string(entry) + "\": ";

    std::string_view fields[4];
    int count = 0;
    std::size_t fieldStart = 0;
    // Counts up to five fields so that a fifth one is detected; only the first four are kept.
    while (count < 5) {
      const std::size_t colon = std::min(entry.find(':', fieldStart), entry.size());
      if (count < 4) fields[count] = entry.substr(fieldStart, colon - fieldStart);
      ++count;
      if (colon == entry.size()) break;
      fieldStart = colon + 1;
    }
    if (count != 4) return fail(where + "expected start_seconds:note:velocity:duration_seconds");
    double startSeconds = 0.0, durationSeconds = 0.0;
    int note = 0, velocity = 0;
    if (!ParseWhole(fields[0], startSeconds) || startSeconds < 0.0)
      return fail(where + "start must be a number of seconds >= 0");
    if (!ParseWhole(fields[1], note) || note < 0 || note > 127)
      return fail(where + "note must be an integer 0..127");
    if (!ParseWhole(fields[2], velocity) || velocity < 1 || velocity > 127)
      return fail(where + "velocity must be an integer 1..127");
    if (!ParseWhole(fields[3], durationSeconds) || durationSeconds <= 0.0)
      return fail(where + "duration must be a number of seconds > 0");
    // Both times go through the same rounding: at 44100 Hz, a start of 1 with a duration of
    // 0.00001 gives on 44100 and off 44100, which the max below lifts to 44101.
    std::int64_t onFrame = 0, offFrame = 0;
    if (!SecondsToFrame(startSeconds, sampleRateHz, onFrame) ||
        !SecondsToFrame(startSeconds + durationSeconds, sampleRateHz, offFrame))
      return fail(where + "time out of range");
    // A note shorter than one frame still gets its release after its start.
    offFrame = std::max(offFrame, onFrame + 1);
    const auto n = static_cast<std::uint8_t>(note);
    result.events.push_back({onFrame, 0x90, n, static_cast<std::uint8_t>(velocity)});
    result.events.push_back({offFrame, 0x80, n, 0});
    // Tracks the latest note end in seconds, before rounding to frames.
    result.lastEventSeconds = std::max(result.lastEventSeconds, startSeconds + durationSeconds);
  }
  // Sorts stably by frame. At equal frames, releases go before note-ons, so a note ending where
  // the same key starts again is released first; other ties keep their list order.
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const ScheduledEvent& a, const ScheduledEvent& b) {
                     if (a.frame != b.frame) return a.frame < b.frame;
                     return !IsNoteOn(a) && IsNoteOn(b);
                   });
  return result;
}

ParseResult ParseMidiFile(std::span<const std::uint8_t> bytes, double sampleRateHz) {
  ParseResult result;
  auto fail = [&result](std::string message) {
    result.events.clear();
    result.error = "MIDI file: " + std::move(message);
    return result;
  };
  if (!(sampleRateHz > 0.0)) return fail("sample rate must be positive");

  ByteReader in(bytes);
  std::uint32_t headerLength = 0;
  std::uint16_t format = 0, trackCount = 0, division = 0;
  if (!in.Tag("MThd")) return fail("no MThd header");
  // A length of at least 6 within the file guarantees the three U16 reads below succeed; header
  // bytes past the first six are skipped.
  if (!in.U32(headerLength) || headerLength < 6 || headerLength > in.Remaining())
    return fail("bad header length");
  in.U16(format);
  in.U16(trackCount);
  in.U16(division);
  in.Skip(headerLength - 6);
  if (format > 1) return fail("format " + std::to_string(format) + " is not supported (0 or 1 only)");
  if (trackCount == 0) return fail("no tracks");
  if (division == 0) return fail("division of zero");

  std::vector<TickEvent> events;
  std::vector<TempoChange> tempos;
  int tracksRead = 0;
  // Stops once trackCount MTrk chunks have been read, ignoring any data after them, or when fewer
  // than the 8 bytes of a chunk header remain.
  while (tracksRead < trackCount && in.Remaining() >= 8) {
    const bool isTrack = in.Tag("MTrk");
    if (!isTrack) in.Skip(4);  // a chunk type this reader does not know: skipped whole
    std::uint32_t length = 0;
    // For an unknown chunk the type has already been skipped, so the length is read the same way
    // for both kinds before the body is skipped.
    in.U32(length);
    // Position() - 8 is where the chunk's type begins.
    if (length > in.Remaining())
      return fail("chunk at byte " + std::to_string(in.Position() - 8) + " runs past the end of the file");
    const auto body = bytes.subspan(in.Position(), length);
    in.Skip(length);
    if (!isTrack) continue;
    ++tracksRead;
    // All tracks feed one event list and one tempo list, so a tempo track in a format 1 file
    // governs the timing of every other track.
    const std::string problem = ReadTrack(body, events, tempos);
    if (!problem.empty()) return fail("track " + std::to_string(tracksRead) + ": " + problem);
  }
  if (tracksRead < trackCount)
    return fail("header announces " + std::to_string(trackCount) + " tracks, file holds " +
                std::to_string(tracksRead));

  // Tempo map as segments: each holds the time at its first tick. A later change at the same
  // tick replaces an earlier one.
  struct Segment {
    std::uint64_t tick;
    double seconds;
    std::uint32_t microsPerQuarter;
  };
  // Stable, so changes at the same tick keep file order, and the loop below lets the last one read
  // replace the others.
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  const bool smpte = (division & 0x8000) != 0;
  double secondsPerTickSmpte = 0.0;
  if (smpte) {
    // The high byte holds minus the frame rate: 0xE7 reads as -25, giving 25 fps; the low byte is
    // ticks per frame.
    const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if (framesPerSecond <= 0 || ticksPerFrame == 0) return fail("bad SMPTE division");
    // 29 stands for the rate 30000/1001, about 29.97 frames per second.
    const double fps = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
    // For example, 25 fps with 40 ticks per frame gives 1000 ticks per second, or 1 ms per tick.
    secondsPerTickSmpte = 1.0 / (fps * ticksPerFrame);
  }
  // With SMPTE timing each tick is a fixed number of seconds; the tempo map is still built, but
  // event times do not use it.
  const double ticksPerQuarter = smpte ? 1.0 : division;
  std::vector<Segment> segments{{0, 0.0, kDefaultMicrosPerQuarter}};
  for (const TempoChange& t : tempos) {
    Segment& last = segments.back();
    if (t.tick == last.tick) {
      last.microsPerQuarter = t.microsPerQuarter;
      continue;
    }
    // With division 480 and the default tempo, a change at tick 960 starts at 0 + 960 × 500000 /
    // 1e6 / 480 = 1.0 s.
    const double seconds =
        last.seconds + double(t.tick - last.tick) * last.microsPerQuarter / 1e6 / ticksPerQuarter;
    segments.push_back({t.tick, seconds, t.microsPerQuarter});
  }
  // Uses the tempo at tick 0, or 120 bpm when the file sets none there.
  result.firstTempoBpm = 60e6 / segments.front().microsPerQuarter;

  // Stable, so events at one tick keep track order and their order within each track.
  std::stable_sort(events.begin(), events.end(),
                   [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
  result.events.reserve(events.size());
  auto segment = segments.begin();
  for (const TickEvent& e : events) {
    double seconds = 0.0;
    if (smpte) {
      seconds = double(e.tick) * secondsPerTickSmpte;
    } else {
      while (std::next(segment) != segments.end() && std::next(segment)->tick <= e.tick) ++segment;
      seconds = segment->seconds +
                double(e.tick - segment->tick) * segment->microsPerQuarter / 1e6 / ticksPerQuarter;
    }
    std::int64_t frame = 0;
    if (!SecondsToFrame(seconds, sampleRateHz, frame)) return fail("event time out of range");
    result.events.push_back({frame, e.status, e.data1, e.data2});
    result.lastEventSeconds = std::max(result.lastEventSeconds, seconds);
  }
  return result;
}

ParseResult ReadMidiFile(const std::string& path, double sampleRateHz) {
  ParseResult result;
  // Opened at the end so that tellg gives the file size before anything is read.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    result.error = "cannot open MIDI file '" + path + "'";
    return result;
  }
  const std::streamoff size = file.tellg();
  // The size is checked before the buffer is allocated; an empty file passes here and fails later
  // for having no MThd header.
  if (size < 0 || std::uintmax_t(size) > kMaxMidiFileBytes) {
    result.error = "MIDI file '" + path + "' is unreadable or larger than 64 MiB";
    return result;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
    result.error = "cannot read MIDI file '" + path + "'";
    return result;
  }
  result = ParseMidiFile(bytes, sampleRateHz);
  // Parse errors gain the path; open and read errors already name it.
  if (!result.ok()) result.error += " ('" + path + "')";
  return result;
}

}  // namespace harness
