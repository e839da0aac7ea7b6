// The equaliser with the low-pass/high-pass sweep, and the output section (bypass of all
// effects, panning, saturation, dry/wet, volume), in the lower right of the synth page.
#pragma once

namespace EqOutputSections {
constexpr int kValueFrame = 1113;   // 226 x 20, behind the four value texts
constexpr int kBassKnob = 1035;
constexpr int kMidKnob = 1034;
constexpr int kHighKnob = 1033;
constexpr int kSweepKnob = 1036;
constexpr int kVolumeKnob = 1037;   // 50 x 50
constexpr int kPanKnob = 1039;
constexpr int kSaturationKnob = 1040;
constexpr int kDryWetKnob = 1038;
constexpr int kBypassSwitch = 1313;  // 84 x 30
}  // namespace EqOutputSections
