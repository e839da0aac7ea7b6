// The plug-in's parameter application (KromVelto's HandleParamChange, ApplyVoiceParam,
// ApplyEffectParam and their parts, in the source) and the rules by which applying an LFO's
// parameter changes other parameters, which a state made ready without the engine follows too.
#pragma once

#include <cmath>

#include "base/ParameterIds.h"
#include "voice/TempoSyncFactor.h"

namespace ParameterApplication {

constexpr int kLfoCount = ParameterIndex::kOscillatorCount;  // one per oscillator
constexpr double kLfoRangeHz = 20.0;  // the rate of an LFO rate parameter at 1.0

// LFO lfo = 1, 2, 3 is oscillator lfo's.
constexpr int LfoParam(int lfo, ParameterIndex::OscillatorRow row) {
  return ParameterIndex::OscillatorParameter(lfo - 1, row);
}

// The rules by which applying an LFO's parameter changes other parameters, once for the engine
// and for a state made ready without it. Access gives Value (index), Store (index, value),
// Set (index, normalised value: the whole parameter change, these rules included) and Tempo.
template <typename Access>
struct LfoRules {
  using Row = ParameterIndex::OscillatorRow;

  // A linked LFO's rate goes to the others, unless another is linked too.
  static void LinkCopy(Access& a, int lfo, double rate) {
    bool othersLinked = false;
    for (int other = 1; other <= kLfoCount; ++other)
      if (other != lfo && a.Value(LfoParam(other, Row::kLinkAllLfos)) >= 0.5) othersLinked = true;
    if (a.Value(LfoParam(lfo, Row::kLinkAllLfos)) < 0.5 || othersLinked) return;
    for (int other = 1; other <= kLfoCount; ++other)
      if (other != lfo) a.Set(LfoParam(other, Row::kLfoRate), rate);
  }

  // One LFO at a time is linked.
  static void LinkExclusivity(Access& a, int lfo, double link) {
    if (!(link > 0.0)) return;
    for (int other = 1; other <= kLfoCount; ++other) {
      if (other == lfo || !(a.Value(LfoParam(other, Row::kLinkAllLfos)) > 0.0)) continue;
      a.Store(LfoParam(other, Row::kLinkAllLfos), 0.0);
      a.Set(LfoParam(other, Row::kLinkAllLfos), 0.0);
    }
  }

  static void TempoSync(Access& a, int lfo, double sync) {
    const int step = static_cast<int>(std::floor(9.0 * sync + 0.5));
    if (step == 0) return;
    // Without a host tempo the free rate stays: a synced LFO must not stop dead.
    const double tempo = a.Tempo();
    if (tempo <= 0.0) return;
    const double rate = tempo * TempoSyncFactor(step) / 60.0 / kLfoRangeHz;
    a.Store(LfoParam(lfo, Row::kLfoRate), rate);
    a.Set(LfoParam(lfo, Row::kLfoRate), rate);
  }

  // After parameter index took value.
  static void Follow(Access& a, int index, double value) {
    if (!ParameterIndex::IsOscillatorParameter(index)) return;
    const int lfo = ParameterIndex::OscillatorOf(index) + 1;
    switch (ParameterIndex::OscillatorRowOf(index)) {
      case Row::kLfoRate: LinkCopy(a, lfo, value); break;
      case Row::kLinkAllLfos: LinkExclusivity(a, lfo, value); break;
      case Row::kLfoTempoSync: TempoSync(a, lfo, value); break;
      default: break;
    }
  }
};

}  // namespace ParameterApplication
