#include "voice/NoteChunk.h"

#include <algorithm>
#include <cstdint>

#include "voice/NoteTick.h"
#include "voice/OscillatorRun.h"
#include "voice/WaveTableSet.h"
#include "voice/WaveformProvider.h"

namespace Quarnholt {

void Note::TickFrames(const double* bendRatios, int frames, bool steadyBend) {
  while (frames > 0) {
    const int chunk = frames < kTickChunk ? frames : kTickChunk;
    if (!TickChunk(bendRatios, chunk, steadyBend)) {
      for (int f = 0; f < chunk; ++f) TickWithBend(bendRatios[f]);
    }
    bendRatios += chunk;
    frames -= chunk;
  }
}

void Note::TickFramesTogether(Note* const* voices, int count, const double* bendRatios, int frames,
                              bool steadyBend, TickPlan* plans) {
  static_assert(TickPlan::kChains == OscillatorRun::kMaxChains &&
                TickPlan::kFrames == OscillatorRun::kMaxFrames && kTickChunk <= TickPlan::kFrames);
  constexpr int kMaxTogether = 4;
  if (count > kMaxTogether) count = kMaxTogether;
  while (frames > 0) {
    const int chunk = frames < kTickChunk ? frames : kTickChunk;
    bool begun[kMaxTogether];
    bool together = count == OscillatorRun::AcrossLanes();
    for (int g = 0; g < count; ++g) {
      begun[g] = voices[g]->BeginChunk(bendRatios, chunk, steadyBend, plans[g]);
      if (!begun[g]) {
        for (int f = 0; f < chunk; ++f) voices[g]->TickWithBend(bendRatios[f]);
      }
      together = together && begun[g] && plans[g].allSteady && plans[g].chains > 0 &&
                 plans[g].chains == plans[0].chains;
    }
    if (together) {
      double* phases[kMaxTogether];
      const double* increments[kMaxTogether];
      double (*out[kMaxTogether])[OscillatorRun::kMaxFrames];
      for (int g = 0; g < count; ++g) {
        phases[g] = plans[g].chainPhase;
        increments[g] = plans[g].steadyIncrement;
        out[g] = plans[g].phase;
      }
      OscillatorRun::SteadyPhasesAcross(plans[0].chains, phases, increments, out, chunk);
    } else {
      for (int g = 0; g < count; ++g)
        if (begun[g]) RunChunkPhases(plans[g]);
    }
    for (int g = 0; g < count; ++g)
      if (begun[g]) voices[g]->FinishChunk(plans[g]);
    bendRatios += chunk;
    frames -= chunk;
  }
}

// The sub-oscillator's layer from its phases before each frame: silence when its amount is 0.
void Note::SubLayer(bool sounding, const double* phases, int frames, double* out) {
  if (!sounding) {
    std::fill(out, out + frames, 0.0);
    return;
  }
  bool inRange = true;
  for (int f = 0; f < frames; ++f) inRange &= phases[f] >= 0.0 && phases[f] < 1.0;
  if (inRange) {
    OscillatorRun::Sine(phases, frames, out);
  } else {
    for (int f = 0; f < frames; ++f) out[f] = Modulator::SineOfCycles(phases[f]);
  }
}

// The same numbers as Tick frame by frame: the pitch of each frame depends on nothing an
// oscillator does, so all frames' pitches come first; then every oscillator copy's increments,
// the phase recurrences of all copies side by side, and the values of all frames at once from
// the stored phases (OscillatorRun). A copy outside the ranges where the lanes give the one-frame
// numbers runs frame by frame instead.
bool Note::TickChunk(const double* bendRatios, int frames, bool steadyBend) {
  TickPlan plan;
  if (!BeginChunk(bendRatios, frames, steadyBend, plan)) return false;
  RunChunkPhases(plan);
  FinishChunk(plan);
  return true;
}

// The pitch of a chunk's frames as the oscillators' planning reads it. With a steady bend every
// frame has one scale, written out only where something reads the scales frame by frame.
struct Note::ChunkPitch {
  double scale[kTickChunk];
  int frames = 0;
  bool resting = false;      // no pitch envelope, FM or arpeggio moves in the chunk
  bool known = false;        // lowest and highest already hold the scales' bounds
  bool filled = true;        // every frame's scale is written out
  double steadyScale = 0.0;  // with a steady bend: every frame's scale
  double lowest = 0.0;
  double highest = 0.0;
  bool bounded = false;  // lowest and highest bound the scales of frames 0 .. frames - 2

  const double* Scales() {
    if (!filled) std::fill(scale, scale + frames, steadyScale);
    filled = true;
    return scale;
  }
};

bool Note::BeginChunk(const double* bendRatios, int frames, bool steadyBend, TickPlan& plan) {
  const double* v = Values();
  if (m_bypassed || !v || !m_context.waveforms || IsHeldSilent()) return false;
  const std::uint32_t index = static_cast<std::uint32_t>(m_noteOnOffset) + m_framePosition;
  const std::uint32_t count = static_cast<std::uint32_t>(frames);
  // Only the last frame may wrap the frame position.
  if (index + count > m_blockSize || m_framePosition + count > m_blockSize) return false;
  const bool noise = NoiseDrawsOfFrame(v) > 0;
  if (noise && m_noiseDraws.framesLeft < frames) return false;

  static_assert(kTickChunk <= OscillatorRun::kMaxFrames);
  plan.chains = 0;
  plan.frames = frames;
  plan.index = index;
  plan.copies = m_unisonCopies > 1 ? 2 : 1;
  plan.sub = v[Slot::kSubAmount] > 0.0;
  ClickChunk(v[Slot::kSubClick], index, frames);
  ChunkPitch pitch;
  PitchChunk(bendRatios, steadyBend, plan, pitch);
  for (int k = 0; k < kOscillatorCount; ++k) OscillatorChunk(k, plan, pitch);
  if (noise) NoiseChunk(v, index, frames);
  bool allSteady = true;
  for (int c = 0; c < plan.chains; ++c) allSteady = allSteady && plan.steady[c];
  plan.allSteady = allSteady;
  plan.lastScale = pitch.scale[frames - 1];
  return true;
}

void Note::ClickChunk(double click, std::uint32_t index, int frames) {
  double* clickOut = m_layer[kClickLayer] + index;
  if (click > 0.0) {
    m_clickLayerSilent = false;
    ClickRun(click, frames, clickOut);
  } else if (!m_clickLayerSilent) {
    // Once the whole layer holds zeros it keeps them until a click is written: no chunk needs to
    // write them again.
    std::fill(m_layer[kClickLayer], m_layer[kClickLayer] + m_blockSize, 0.0);
    m_clickLayerSilent = true;
  }
}

void Note::PitchChunk(const double* bendRatios, bool steadyBend, TickPlan& plan,
                      ChunkPitch& pitch) {
  const int frames = plan.frames;
  const std::uint32_t count = static_cast<std::uint32_t>(frames);
  const PitchEnvelope* env = m_context.pitchEnvelope;
  // The times of the chunk's frames rise (unless the count wraps), so an envelope at rest at the
  // first stays there.
  const double firstTime = m_samplesSinceNoteOn / m_sampleRateHz;
  const bool arpeggio = m_noteMode == kModeArpMajor || m_noteMode == kModeArpMinor;
  pitch.frames = frames;
  pitch.resting = !arpeggio && m_fm.IsStopped() && m_samplesSinceNoteOn <= UINT32_MAX - count &&
                  (!env || env->RestsFrom(firstTime));
  double subPhase[kTickChunk];
  if (pitch.resting) {
    plan.subChain = RestingPitchChunk(bendRatios, steadyBend, env ? env->Value(firstTime) : 1.0,
                                      plan, pitch, subPhase);
    m_samplesSinceNoteOn += count;
  } else if (!arpeggio) {
    MovingPitchChunk(bendRatios, plan, pitch, subPhase);
  } else {
    plan.subChain = false;
    double factor[kTickChunk];
    if (env) env->Values(m_samplesSinceNoteOn, frames, m_sampleRateHz, factor);
    for (int f = 0; f < frames; ++f) {
      subPhase[f] = m_subPhase;
      pitch.scale[f] = StepPitch(env ? factor[f] : 1.0, bendRatios[f]);
      ++m_samplesSinceNoteOn;
    }
  }
  if (!plan.subChain) SubLayer(plan.sub, subPhase, frames, m_layer[kSubLayer] + plan.index);

  // Frame f reads and advances with the increment set after frame f - 1. The increments of
  // frames 1.. are the scales times positive factors, and a product with a positive factor
  // keeps the order of its inputs: their bounds come from the scales' bounds.
  pitch.bounded = frames < 2 || (pitch.known ? pitch.lowest == pitch.lowest
                                             : OscillatorRun::Bounds(pitch.scale, frames - 1,
                                                                     &pitch.lowest, &pitch.highest));
}

void Note::MovingPitchChunk(const double* bendRatios, TickPlan& plan, ChunkPitch& pitch,
                            double* subPhase) {
  const int frames = plan.frames;
  const std::uint32_t count = static_cast<std::uint32_t>(frames);
  const PitchEnvelope* env = m_context.pitchEnvelope;
  plan.subChain = false;
  // StepPitch frame by frame without an arpeggio: the FM's values of all frames first, then each
  // frame's pitch; a pitch envelope at rest gives every frame its first value.
  double fm[kTickChunk];
  m_fm.Run(fm, frames);
  const double firstTime = m_samplesSinceNoteOn / m_sampleRateHz;
  const bool envelopeRests =
      !env || (m_samplesSinceNoteOn <= UINT32_MAX - count && env->RestsFrom(firstTime));
  double phase = m_subPhase;
  if (envelopeRests) {
    // PitchOf's products with what stays through the chunk taken once, in locals the stores
    // below cannot touch.
    const double* v = Values();
    const double pitchFactor = env ? env->Value(firstTime) : 1.0;
    const double transpose = v[ProgramSlot::kTransposeRatio];
    const double pitchTranspose = pitchFactor * transpose;
    const double subBase = m_baseIncrement * pitchFactor * transpose;
    const bool subFm = v[Slot::kSubToFm] != 0.0;
    const double hz = m_transposedFrequencyHz;
    const double inverseRate = m_inverseSampleRate;
    const double arp = 1.0;
    for (int f = 0; f < frames; ++f) {
      const double fmFactor = 1.0 + kFmScale * fm[f];
      const double subFactor = arp * fmFactor;
      const double bend = bendRatios[f];
      pitch.scale[f] =
          OscillatorRun::IncrementScale(hz, pitchTranspose, bend, arp, fmFactor, inverseRate);
      subPhase[f] = phase;
      phase = Frac(phase + OscillatorRun::SubStep(subBase, bend, subFm ? &subFactor : nullptr));
    }
    m_samplesSinceNoteOn += count;
  } else {
    double factor[kTickChunk];
    env->Values(m_samplesSinceNoteOn, frames, m_sampleRateHz, factor);
    for (int f = 0; f < frames; ++f) {
      const FramePitch frame = PitchOf(factor[f], bendRatios[f], 1.0, 1.0 + kFmScale * fm[f]);
      subPhase[f] = phase;
      phase = Frac(phase + frame.sub);
      pitch.scale[f] = frame.scale;
      ++m_samplesSinceNoteOn;
    }
  }
  m_subPhase = phase;
}

bool Note::RestingPitchChunk(const double* bendRatios, bool steadyBend, double pitchFactor,
                             TickPlan& plan, ChunkPitch& pitch, double* subPhase) {
  const double* v = Values();
  const int frames = plan.frames;
  const double transpose = v[ProgramSlot::kTransposeRatio];
  const double fm = 1.0 + kFmScale * m_fm.Tick();
  // No arpeggio here, but its factor stays in StepPitch's products, whose order of roundings the
  // stored references hold (x 1 is exact; regrouping the others is not).
  const double arp = 1.0;
  const double subFactor = arp * fm;
  double* subIncrement = plan.increment[0];
  const double pitchTranspose = pitchFactor * transpose;
  const double subBase = m_baseIncrement * pitchFactor * transpose;
  const bool subFm = v[Slot::kSubToFm] != 0.0;
  double lowest = 0.0;
  double highest = 0.0;
  bool subBounded = false;
  if (steadyBend) {
    // One frame's pitch serves all: StepPitch's formula on the one bend ratio.
    const FramePitch frame = PitchOf(pitchFactor, bendRatios[0], arp, fm);
    const double frameScale = frame.scale;
    const double subStep = frame.sub;
    // The scales are written out only where something reads them frame by frame (Scales).
    pitch.scale[0] = frameScale;
    pitch.scale[frames - 1] = frameScale;
    pitch.steadyScale = frameScale;
    pitch.known = true;
    pitch.filled = false;
    pitch.lowest = pitch.highest = frameScale;
    lowest = highest = subStep;
    subBounded = subStep == subStep;
    if (!(m_subPhase >= 0.0 && m_subPhase < 1.0 && subBounded && lowest > 0.0 && highest < 1.0))
      std::fill(subIncrement, subIncrement + frames, subStep);
  } else {
    OscillatorRun::RestingPitch(bendRatios, frames, pitchTranspose, arp, fm,
                                m_transposedFrequencyHz, m_inverseSampleRate, subBase,
                                subFm ? &subFactor : nullptr, pitch.scale, subIncrement);
    subBounded = OscillatorRun::Bounds(subIncrement, frames, &lowest, &highest);
  }
  const bool subChain =
      m_subPhase >= 0.0 && m_subPhase < 1.0 && subBounded && lowest > 0.0 && highest < 1.0;
  if (subChain) {
    const int c = plan.chains++;
    plan.steady[c] = lowest == highest;
    plan.steadyIncrement[c] = lowest;
    plan.chainPhase[c] = m_subPhase;
  } else {
    for (int f = 0; f < frames; ++f) {
      subPhase[f] = m_subPhase;
      m_subPhase = Frac(m_subPhase + subIncrement[f]);
    }
  }
  return subChain;
}

void Note::OscillatorChunk(int k, TickPlan& plan, ChunkPitch& pitch) {
  Oscillator& osc = m_osc[k];
  const double* o = Values() + k * Slot::kOscillatorStride;
  const int frames = plan.frames;
  const bool unison = m_unisonCopies > 1;
  plan.firstSlot[k] = -1;
  const double lfoTune = plan.lfoTune[k] = LfoTune(k);
  double* out = m_layer[k] + plan.index;
  if (!(o[Slot::kOnOff] > 0.5 && o[Slot::kVolume] > 0.0)) {
    // A layer that is not generated holds silence, never an older block.
    std::fill(out, out + frames, 0.0);
    return;
  }
  if (osc.noiseMode != kNoiseNone) return;  // NoiseChunk's
  // The next two slots; given back at once if the oscillator runs frame by frame.
  const int first = plan.chains;
  double* a = plan.increment[first];
  double* b = plan.increment[first + 1];
  a[0] = osc.polyBlep ? osc.blep[0].Increment() : osc.table[0].Increment();
  b[0] = osc.polyBlep ? osc.blep[1].Increment() : osc.table[1].Increment();
  bool steadyCopies = frames < 2;
  if (pitch.resting && pitch.bounded && frames >= 2 && pitch.lowest == pitch.highest) {
    const double scaled = pitch.scale[0] * osc.pitchFactor * osc.tuneFactor * lfoTune;
    steadyCopies = a[0] == scaled && (!unison || b[0] == scaled * m_detuneDivisor);
  }
  if (CopiesFitLanes(osc, lfoTune, pitch, a[0], b[0], plan.copies)) {
    plan.firstSlot[k] = first;
    if (!steadyCopies)
      OscillatorRun::Increments(pitch.Scales(), frames, osc.pitchFactor, osc.tuneFactor, lfoTune,
                                m_detuneDivisor, a, b);
    for (int c = 0; c < plan.copies; ++c) {
      const int slot = plan.chains++;
      plan.steady[slot] = steadyCopies;
      plan.steadyIncrement[slot] = plan.increment[slot][0];
      plan.chainPhase[slot] = osc.polyBlep ? osc.blep[c].Phase() : osc.table[c].Phase();
    }
    return;
  }
  OscillatorRun::Increments(pitch.Scales(), frames, osc.pitchFactor, osc.tuneFactor, lfoTune,
                            m_detuneDivisor, a, b);
  GenerateFrames(osc, a, b, out, frames);
}

int Note::NoiseDrawsPerFrame(int frames) const {
  // Where TickWithBend draws and where not.
  const double* v = Values();
  if (m_bypassed || !v || !m_context.waveforms || IsHeldSilent()) return 0;
  const int draws = NoiseDrawsOfFrame(v);
  const std::uint32_t index = static_cast<std::uint32_t>(m_noteOnOffset) + m_framePosition;
  if (draws > 0 && frames > 0 && index + static_cast<std::uint32_t>(frames) > m_blockSize)
    return -1;
  return draws;
}

// Each noise oscillator runs through the chunk on its own: its draws of frame f are those after
// its place in frame 0 and f jumps over a frame's draws of all voices. The draws of a frame are
// the voice's oscillators' in order, so the first noise oscillator's place is the voice's.
void Note::NoiseChunk(const double* v, std::uint32_t index, int frames) {
  const RandomJump frame = m_noiseDraws.frame;
  std::uint32_t place = m_noiseDraws.state;
  std::uint32_t next = place;
  bool first = true;
  for (int k = 0; k < kOscillatorCount; ++k) {
    Oscillator& osc = m_osc[k];
    const int draws = NoiseDrawsOf(osc, v + k * Slot::kOscillatorStride);
    if (draws == 0) continue;
    double* out = m_layer[k] + index;
    std::uint32_t state = place;
    if (osc.noiseMode == kNoiseWhite) {
      for (int f = 0; f < frames; ++f) {
        std::uint32_t draw = state;
        out[f] = WhiteNoiseOf(NextRandom(draw));
        state = frame.From(state);
      }
    } else {
      double pink[3] = {osc.pink[0], osc.pink[1], osc.pink[2]};  // in registers, not beside out
      for (int f = 0; f < frames; ++f) {
        std::uint32_t draw = state;
        const int draw1 = NextRandom(draw);
        const int draw2 = NextRandom(draw);
        const int draw3 = NextRandom(draw);
        out[f] = PinkNoiseOf(pink, draw1, draw2, draw3);
        state = frame.From(state);
      }
      std::copy(pink, pink + 3, osc.pink);
    }
    if (first) next = state;
    first = false;
    for (int d = 0; d < draws; ++d) NextRandom(place);
  }
  m_noiseDraws.state = next;
  m_noiseDraws.framesLeft -= frames;
}

bool Note::CopiesFitLanes(const Oscillator& osc, double lfoTune, const ChunkPitch& pitch,
                          double firstA, double firstB, int copies) const {
  // Bounds of each copy's increments; only for positive factors (NaN fails every test).
  bool fits = pitch.bounded && osc.pitchFactor > 0.0 && osc.tuneFactor > 0.0 && lfoTune > 0.0 &&
              m_detuneDivisor > 0.0;
  double lowest[kMaxUnisonCopies] = {firstA, firstB};
  double highest[kMaxUnisonCopies] = {firstA, firstB};
  if (fits && pitch.frames > 1) {
    const double lo = pitch.lowest * osc.pitchFactor * osc.tuneFactor * lfoTune;
    const double hi = pitch.highest * osc.pitchFactor * osc.tuneFactor * lfoTune;
    lowest[0] = std::min(lowest[0], lo);
    highest[0] = std::max(highest[0], hi);
    lowest[1] = std::min(lowest[1], lo * m_detuneDivisor);
    highest[1] = std::max(highest[1], hi * m_detuneDivisor);
  }
  for (int c = 0; c < copies && fits; ++c) {
    const double p = osc.polyBlep ? osc.blep[c].Phase() : osc.table[c].Phase();
    fits = p >= 0.0 && p < 1.0 && lowest[c] > 0.0;
    if (osc.polyBlep) {
      const PolyBLEP& copy = osc.blep[c];
      fits = fits && copy.Shape() == osc.blep[0].Shape() && highest[c] < 0.25 &&
             OscillatorRun::HasLanes(copy.Shape(), copy.PulseWidth());
    } else {
      const WaveTableOscillator& copy = osc.table[c];
      fits = fits && highest[c] < 1.0 && copy.KeepsTable(lowest[c], highest[c]);
      if (fits) {
        const std::uint32_t length = copy.WaveTables()->TableAt(copy.TableIndex()).length;
        fits = length > 0 && (length & (length - 1)) == 0;
      }
    }
  }
  return fits;
}

void Note::GenerateFrames(Oscillator& osc, const double* a, const double* b, double* out,
                          int frames) {
  for (int f = 0; f < frames; ++f) {
    if (osc.polyBlep) {
      osc.blep[0].SetIncrement(a[f]);
      osc.blep[1].SetIncrement(b[f]);
    } else {
      osc.table[0].SetIncrement(a[f]);
      osc.table[1].SetIncrement(b[f]);
    }
    out[f] = GenerateOscillator(osc, nullptr);
  }
}

void Note::RunChunkPhases(TickPlan& plan) {
  const int chains = plan.chains;
  const int frames = plan.frames;
  if (plan.allSteady) {
    OscillatorRun::SteadyPhases(chains, plan.chainPhase, plan.steadyIncrement, plan.phase, frames);
  } else {
    for (int c = 0; c < chains; ++c) {
      if (plan.steady[c])
        std::fill(plan.increment[c], plan.increment[c] + frames, plan.steadyIncrement[c]);
    }
    OscillatorRun::Phases(chains, plan.chainPhase, plan.increment, plan.phase, frames);
  }
}

void Note::FinishChunk(TickPlan& plan) {
  const int frames = plan.frames;
  const std::uint32_t index = plan.index;
  const std::uint32_t count = static_cast<std::uint32_t>(frames);
  const int copies = plan.copies;
  const auto& phase = plan.phase;
  const auto& increment = plan.increment;
  const double* chainPhase = plan.chainPhase;
  const bool* steady = plan.steady;
  const int* firstSlot = plan.firstSlot;
  const double* lfoTune = plan.lfoTune;
  double* subOut = m_layer[kSubLayer] + index;
  if (plan.subChain) {
    m_subPhase = chainPhase[0];
    if (plan.sub) {
      OscillatorRun::Sine(phase[0], frames, subOut);  // the chain's phases lie in [0, 1)
    } else {
      std::fill(subOut, subOut + frames, 0.0);
    }
  }
  for (int k = 0; k < kOscillatorCount; ++k) {
    Oscillator& osc = m_osc[k];
    const int first = firstSlot[k];
    if (first >= 0) {
      double* out = m_layer[k] + index;
      for (int c = 0; c < copies; ++c) {
        const int slot = first + c;
        if (osc.polyBlep) {
          PolyBLEP& copy = osc.blep[c];
          OscillatorRun::PolyBlep(copy.Shape(), phase[slot], increment[slot], steady[slot], frames,
                                  copy.Amplitude(), copy.PulseWidth(), copy.OutputOffset(), c > 0,
                                  out);
          copy.SetPhase(chainPhase[slot]);
        } else {
          WaveTableOscillator& copy = osc.table[c];
          const WaveTableSet::Table& t = copy.WaveTables()->TableAt(copy.TableIndex());
          OscillatorRun::Table(t.samples.get(), t.length, phase[slot], frames, c > 0, out);
          copy.SetPhase(chainPhase[slot]);
        }
      }
    }
    SetIncrements(osc, plan.lastScale * osc.pitchFactor * osc.tuneFactor * lfoTune[k]);
  }
  m_framePosition += count;
  if (m_framePosition >= m_blockSize) m_framePosition = 0;
}

}  // namespace Quarnholt
