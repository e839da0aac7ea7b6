// The filter unit (upper middle), the modulation effects, ring modulator and phaser (upper
// right), and the tempo delay (lower middle).
#pragma once

namespace EffectSections {
constexpr int kOnOffSwitch = 201;
constexpr int kTypeStepper = 1203;
constexpr int kFaderHandle = 1401;
constexpr int kFaderTrack = 1403;        // 104 x 14
constexpr int kCutoffKnob = 1005;
constexpr int kResonanceKnob = 1006;
constexpr int kInputDriveKnob = 1046;
constexpr int kTransitionKnob = 1047;    // 3 frames
constexpr int kTypeFrame = 1115;
constexpr int kModFxKnob = 1019;
constexpr int kModFxAmountKnob = 1020;
constexpr int kSyncButton = 1305;
constexpr int kRingWaveformKnob = 1044;  // 5 frames
constexpr int kDelayKnob = 1052;
constexpr int kFilterTypeUnit1 = 6;      // menus of the filter unit's two filters
constexpr int kFilterTypeUnit2 = 7;
constexpr int kRingModulatorUnit = 0;
}  // namespace EffectSections
