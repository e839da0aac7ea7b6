// The note pattern the instrument figures play through every instrument alike, as a busy host
// session would: a note struck every 63 ms, each held a quarter to three quarters of a second
// (about eight at once), keys and velocities drawn from a fixed seed.
#pragma once

#include "harness/NoteList.h"

namespace bench {

constexpr double kBusyOnsetSeconds = 0.063;  // from one note-on to the next

// The notes struck before `seconds`, with their note-offs (some of which fall after it): keys
// 36-84, velocities 60-120, held 0.25-0.75 s; a key still sounding is not struck again. The
// first part of a longer pattern is a shorter one. Sorted by frame, note-offs first at a frame.
harness::EventList BusyPattern(double seconds, double sampleRateHz);

}  // namespace bench
