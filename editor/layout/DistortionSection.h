// The distortion section in the middle of the synth page: on/off, the curve type with its
// steppers, the curve editor and its signal preview, amount, mode and interpolation, the bit
// crusher, sample-rate reduction and gate, and the dynamic shaper.
#pragma once

namespace DistortionSection {
constexpr int kOnOffSwitch = 201;
constexpr int kAmountKnob = 1002;         // distortion and shaper amount
constexpr int kBitCrushKnob = 1021;
constexpr int kSampleRateKnob = 1022;
constexpr int kGateKnob = 1023;
constexpr int kShapeKnob = 1050;          // 3 frames
constexpr int kPrevious = 1206;
constexpr int kNext = 1207;
constexpr int kInterpolationStepper = 1301;
constexpr int kShaperModeStepper = 1300;
constexpr int kModeSwitch = 1209;         // 3 frames
constexpr int kInvertSwitch = 1308;
constexpr int kPolaritySwitch = 1322;     // 3 frames
constexpr int kRestoreButton = 1323;
constexpr int kPreviewFrame = 1108;       // 141 x 60
constexpr int kEditorFrame = 1109;        // 151 x 151
constexpr int kMenuFrame = 1110;          // 135 x 20
constexpr int kCurveTypeCount = 42;
constexpr int kInterpolationCount = 5;
constexpr int kShaperModeCount = 4;
constexpr int kMenuEntryLength = 253;
}  // namespace DistortionSection
