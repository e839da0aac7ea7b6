// Scheduled MIDI events for the test host: parsed from a compact note list or read from a
// standard MIDI file, timed in absolute sample frames so the host can place them in blocks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// One short MIDI message at an absolute sample position (frame 0 = first rendered sample).
struct ScheduledEvent {
  std::int64_t frame = 0;  // samples from the start of the render
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

using EventList = std::vector<ScheduledEvent>;

struct ParseResult {
  EventList events;            // sorted by frame
  std::string error;           // empty on success
  double firstTempoBpm = 0.0;  // MIDI files only: tempo in force at tick 0; 0 when not a file
  double lastEventSeconds = 0.0;

  bool ok() const { return error.empty(); }
};

// "start_seconds:note:velocity:duration_seconds,..." on MIDI channel 1. Whitespace around fields
// is allowed. At one frame note-offs come before note-ons, so a repeated note is not cut short
// by the previous note's release.
ParseResult ParseNoteList(std::string_view text, double sampleRateHz);

// Standard MIDI file, format 0 or 1, ticks-per-quarter or SMPTE timing, with its tempo map.
// Channel messages are kept (SysEx and meta events are dropped); every read is bounds-checked.
ParseResult ParseMidiFile(std::span<const std::uint8_t> bytes, double sampleRateHz);
ParseResult ReadMidiFile(const std::string& path, double sampleRateHz);

}  // namespace harness
