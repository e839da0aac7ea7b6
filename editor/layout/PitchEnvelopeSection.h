// The pitch-envelope section at the top right of the oscillator rows, and the reserved
// parameters, which have no control and no effect.
#pragma once

namespace PitchEnvelopeSection {
constexpr int kDisplayFrame = 1104;  // 220 x 80
constexpr int kOnOffSwitch = 201;    // 2 frames, 20 x 20
constexpr int kKnob = 1001;          // 128 frames, 40 x 40
constexpr int kColumnStep = 56;      // pixels between the four knob columns
}  // namespace PitchEnvelopeSection
