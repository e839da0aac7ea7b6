// The voice's per-frame tick, inline: Tick runs it frame by frame, and the chunk planner
// (NoteChunk.cpp) runs the same code for the frames it cannot take in lanes, so the two give the
// same numbers by construction.
#pragma once

#include <cmath>

#include "base/Random.h"
#include "voice/Modulator.h"
#include "voice/Note.h"
#include "voice/OscillatorRun.h"
#include "voice/PitchEnvelope.h"

namespace Quarnholt {

// x - floor(x). Phases plus an increment lie in [0, 2), where the plain form gives the same
// numbers without the library's floor, a call on plain x86-64 and on every voice's frame.
inline double Note::Frac(double x) {
  if (x >= 0.0 && x < 2.0) return x < 1.0 ? x + 0.0 : x - 1.0;
  return x - std::floor(x);
}

inline double Note::PinkNoiseOf(double s[3], int draw1, int draw2, int draw3) {
  const double r1 = draw1;
  const double r2 = draw2;
  const double r3 = draw3;
  s[0] = 0.319 * s[0] + 0.681 * r1;
  s[1] = 0.7756 * s[1] + 0.2244 * r2;
  s[2] = 0.9613 * s[2] + 0.0387 * r3;
  return (0.02109238 * s[0] + 0.07113478 * s[1] + 0.68873558 * s[2]) * 6.103701895199438e-5 -
         0.78096274;
}

inline int Note::DrawNoise(std::uint32_t* place) { return place ? NextRandom(*place) : DrawRandom(); }

inline double Note::PinkNoise(double s[3], std::uint32_t* place) {
  const int draw1 = DrawNoise(place);
  const int draw2 = DrawNoise(place);
  const int draw3 = DrawNoise(place);
  return PinkNoiseOf(s, draw1, draw2, draw3);
}

inline double Note::GenerateOscillator(Oscillator& osc, std::uint32_t* place) {
  switch (osc.noiseMode) {
    case kNoiseWhite:
      return WhiteNoiseOf(DrawNoise(place));
    case kNoisePink:
      return PinkNoise(osc.pink, place);
    default:
      break;
  }
  double sum;
  if (osc.polyBlep) {
    PolyBLEP& a = osc.blep[0];
    sum = a.GetValue() + a.OutputOffset();
    a.AdvancePhase();
    if (m_unisonCopies > 1) {
      PolyBLEP& b = osc.blep[1];
      sum = 0.5 * (sum + b.GetValue() + b.OutputOffset());
      b.AdvancePhase();
    }
  } else {
    sum = osc.table[0].Read();
    if (m_unisonCopies > 1) sum = 0.5 * (sum + osc.table[1].Read());
  }
  return sum;
}

inline void Note::TickWithBend(double bendRatio) {
  const double* v = Values();
  if (m_bypassed || !v || !m_context.waveforms) return;
  if (!IsHeldSilent()) {
    const std::uint32_t index = static_cast<std::uint32_t>(m_noteOnOffset) + m_framePosition;
    // A host block longer than the announced block size finds no room; nothing is written.
    if (index < m_blockSize) {
      // A voice handed its place in the stretch's draws keeps to it here too, wherever the
      // stretch's chunks go frame by frame.
      const bool placed = m_noiseDraws.framesLeft > 0;
      std::uint32_t draws = m_noiseDraws.state;
      for (int k = 0; k < kOscillatorCount; ++k) {
        const double* o = v + k * Slot::kOscillatorStride;
        // A layer that is not generated holds silence, never an older block.
        m_layer[k][index] = o[Slot::kOnOff] > 0.5 && o[Slot::kVolume] > 0.0
                                ? GenerateOscillator(m_osc[k], placed ? &draws : nullptr)
                                : 0.0;
      }
      if (placed) {
        m_noiseDraws.state = m_noiseDraws.frame.From(m_noiseDraws.state);
        --m_noiseDraws.framesLeft;
      }
      m_layer[kSubLayer][index] =
          v[Slot::kSubAmount] > 0.0 ? Modulator::SineOfCycles(m_subPhase) : 0.0;
      const double click = v[Slot::kSubClick];
      if (click > 0.0) {
        m_layer[kClickLayer][index] = ClickSample(click);
        m_clickLayerSilent = false;
      } else {
        m_layer[kClickLayer][index] = 0.0;
      }
    }
    const PitchEnvelope* env = m_context.pitchEnvelope;
    UpdatePitchWithBend(env ? env->Value(m_samplesSinceNoteOn / m_sampleRateHz) : 1.0, bendRatio);
  }
  ++m_samplesSinceNoteOn;
  if (++m_framePosition >= m_blockSize) m_framePosition = 0;
}

inline void Note::UpdatePitchWithBend(double pitchFactor, double bend) {
  const double incrementScale = StepPitch(pitchFactor, bend);
  for (int k = 0; k < kOscillatorCount; ++k) {
    Oscillator& osc = m_osc[k];
    SetIncrements(osc, incrementScale * osc.pitchFactor * osc.tuneFactor * LfoTune(k));
  }
}

inline double Note::LfoTune(int k) const {
  const double* v = Values();
  if (!v) return 1.0;
  const double x = v[k * Slot::kOscillatorStride + Slot::kLfoToTune] * m_lfo[k].Output();
  if (x == 0.0) return 1.0;
  return x >= 0.0 ? 1.0 + x * kSemitoneStep : 1.0 / (1.0 - x * kSemitoneStep);
}

inline Note::FramePitch Note::PitchOf(double pitchFactor, double bend, double arp,
                                      double fm) const {
  const double* v = Values();
  const double transpose = v ? v[ProgramSlot::kTransposeRatio] : 1.0;
  const double subFactor = arp * fm;
  const bool subFm = v && v[Slot::kSubToFm] != 0.0;
  return {OscillatorRun::IncrementScale(m_transposedFrequencyHz, pitchFactor * transpose, bend,
                                        arp, fm, m_inverseSampleRate),
          OscillatorRun::SubStep(m_baseIncrement * pitchFactor * transpose, bend,
                                 subFm ? &subFactor : nullptr)};
}

inline double Note::StepPitch(double pitchFactor, double bend) {
  const double fm = 1.0 + kFmScale * m_fm.Tick();

  double arp = 1.0;
  if (m_noteMode == kModeArpMajor || m_noteMode == kModeArpMinor) {
    if (m_arpCounter > m_arpNextStep) {
      m_arpNextStep += m_arpStepLength;
      m_arpStepIndex = m_arpStepIndex == 2 ? 0 : m_arpStepIndex + 1;
      m_arpTarget = m_arpTable[m_arpStepIndex];
    }
    ++m_arpCounter;
    m_arpGlide = kArpGlideOnTarget * m_arpTarget + kArpGlideOnState * m_arpGlide;
    arp = m_arpGlide;
  }

  const FramePitch frame = PitchOf(pitchFactor, bend, arp, fm);
  m_subPhase = Frac(m_subPhase + frame.sub);
  return frame.scale;
}

}  // namespace Quarnholt
