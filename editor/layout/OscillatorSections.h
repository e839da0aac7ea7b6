// The three oscillator sections, stacked 145 pixels apart: waveform preview, number, menu and
// steppers, on/off, pitch, tune and phase, the dual filter with its type menus, steppers and
// balance fader, pan, saturation and volume, and the LFO block.
#pragma once

namespace OscillatorSections {
constexpr int kRowStep = 145;  // pixels between the oscillator rows
constexpr int kControlsPerSection = 63;
constexpr int kWaveformCount = 41;
constexpr int kFilterTypeCount = 5;

constexpr int kOnOffSwitch = 201;
constexpr int kWaveformDisplay[3] = {1101, 1102, 1103};  // 125 x 60
constexpr int kWaveformNameDisplay = 1114;               // 77 x 20
constexpr int kFilterTypeDisplay = 1115;                 // 62 x 20
constexpr int kPrevious = 1206;
constexpr int kNext = 1207;
constexpr int kPitchKnob = 1003;
constexpr int kTuneKnob = 1004;
constexpr int kCutoffKnob = 1005;
constexpr int kResonanceKnob = 1006;
constexpr int kPanKnob = 1007;
constexpr int kSaturationKnob = 1008;
constexpr int kVolumeKnob = 1009;
constexpr int kLfoKnob = 1010;
constexpr int kLfoSyncKnob = 1051;   // 10 frames
constexpr int kFaderHandle = 1401;   // 14 x 14
constexpr int kFaderTrack = 1402;    // 82 x 14
constexpr int kLfoLinkButton = 1332;
constexpr int kFilterStepper = 1203;
}  // namespace OscillatorSections
