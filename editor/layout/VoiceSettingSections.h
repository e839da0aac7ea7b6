// Five small sections that set how every voice plays: unison, FM, global transpose with the note
// mode, the sub-oscillator and the pitch-bend range.
#pragma once

#include <string>

namespace VoiceSettingSections {
constexpr int kUnisonDetuneKnob = 1013;
constexpr int kUnisonVoicesKnob = 1014;   // 2 frames: one or two voices
constexpr int kFmKnob = 1017;
constexpr int kGlobalTransposeKnob = 1041;  // 50 x 50
constexpr int kNoteModeFrame = 1110;        // 135 x 20
constexpr int kBendRangeKnob = 1053;        // 7 frames, 35 x 35
constexpr int kSubOscKnob = 1042;
constexpr int kClickKnob = 1043;
constexpr int kSoloSwitch = 1303;
constexpr int kToFilterSwitch = 1302;
constexpr int kToFmSwitch = 1304;
constexpr int kNoteModeEntryLength = 253;
}  // namespace VoiceSettingSections

// "+/-" directly followed by the value truncated toward zero: the bend-range text until the
// range is first applied.
std::string FormatPlusMinus(const double& value);
