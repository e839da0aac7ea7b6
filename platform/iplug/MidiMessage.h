// One MIDI message as the framework hands it over: the frame within the block and three bytes.
#pragma once

#include <cstdint>

struct MidiMessage {
  std::int32_t offset = 0;  // frames from the start of the current block
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;

  int Kind() const { return status >> 4; }
};
