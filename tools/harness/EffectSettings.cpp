/*
 * Holds one fixed table of parameter indices with normalised values and applies it through the
 * host's SetParameter, entry by entry in table order.
 */
#include "harness/EffectSettings.h"

#include "base/ParameterIds.h"
#include "harness/VstHost.h"

namespace harness {

namespace {

namespace P = ParameterIndex;

struct Setting {
  int index;
  float value;  // normalised
};

// Only the parameters listed here are set; any other keeps the value the host already had, so the
// resulting sound also depends on the program loaded before the call.
constexpr Setting kAllEffectsOn[] = {
    // Equaliser, sweep
    {P::kEqBassRange, 0.6f},
    {P::kEqMidRange, 0.7f},
    {P::kEqHighRange, 0.4f},
    {P::kEqLowPassHighPassFilter, 0.4f},
    // Distortion stage
    {P::kDistortionUnitOnOff, 1.0f},
    {P::kDistortionAmount, 0.7f},
    {P::kDistortionType, 0.5f},
    {P::kDistortionMode, 0.5f},
    {P::kDistortionCurveInterpolation, 1.0f},
    {P::kDynamicShaperAmount, 0.5f},
    {P::kDynamicShaperWaveform, 0.5f},
    {P::kDynamicShaperMode, 1.0f},
    {P::kBitCrusherQuantization, 0.8f},
    {P::kSampleRateReduction, 0.95f},
    {P::kGateCrackLevel, 0.05f},
    // Filter unit
    {P::kFilterUnitOnOff, 1.0f},
    {P::kFilterInputDrive, 0.4f},
    {P::kFilterBalance, 0.5f},
    {P::kFilterCutoffFrequency, 0.6f},
    {P::kFilterResonanceBandwidth, 0.4f},
    {P::kFilter2Type, 0.6f},
    // Ring modulator, phaser
    {P::kModulationFxOnOff, 1.0f},
    {P::kRingModulationAmount, 0.5f},
    {P::kRingModulationFrequency, 0.1f},
    {P::kRingModulationWaveform, 1.0f},
    {P::kPhaserDepth, 0.8f},
    {P::kPhaserFeedback, 0.5f},
    {P::kPhaserRate, 0.1f},
    // Tempo delay
    {P::kTempoDelayAmount, 0.5f},
    {P::kTempoDelayFeedback, 0.5f},
    {P::kTempoDelayDamping, 0.7f},
    {P::kTempoDelaySpread, 0.6f},
    // The sub layer into the filter unit
    {P::kSubOscToFilter, 1.0f},
    {P::kSubOscAmount, 0.5f},
    // Output, limited
    {P::kBypassAllEffects, 0.0f},
    {P::kLimitOutput, 1.0f},
    {P::kOutputSaturation, 0.5f},
    {P::kOutputDryWetMix, 1.0f},
};

}  // namespace

// Each call re-sends the whole table, so it can follow a program change to put back the same
// effect settings.
void SwitchAllEffectsOn(VstHost& host) {
  for (const Setting& s : kAllEffectsOn) host.SetParameter(s.index, s.value);
}

}  // namespace harness
