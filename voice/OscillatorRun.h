// Oscillator runs: a stretch of frames of the voices' oscillators computed in two passes, the
// phase recurrences of every copy side by side (the only serial part), then the values of all
// frames at once from the stored phases and increments, in SIMD lanes. Every lane does the
// operations of the one-frame forms (PolyBLEP::ValueAt, WaveTableOscillator::Read,
// Modulator::SineOfCycles) in their order, so the numbers are the same; the callers check the
// ranges under which the branch-free forms hold and take the one-frame forms elsewhere.
#pragma once

#include <cstdint>

#include "platform/dsp/SimdLanes.h"

namespace Quarnholt::OscillatorRun {

constexpr int kMaxChains = 8;
constexpr int kMaxFrames = 256;  // frames of one run

// phase[c][f] = p_c before frame f, then p_c = p_c + increment[c][f], less 1 from 1 up; the
// final phases go back into p. Each p_c must lie in [0, 1) and every increment in (0, 1): then
// the sum stays in (0, 2) and this is the wrap of PolyBLEP, WaveTableOscillator and the
// sub-oscillator exactly. At most kMaxChains chains of at most kMaxFrames frames.
void Phases(int chains, double* p, const double (*increment)[kMaxFrames],
            double (*phase)[kMaxFrames], int frames);

// Phases with one increment per chain, increment[c], for every frame.
void SteadyPhases(int chains, double* p, const double* increment, double (*phase)[kMaxFrames],
                  int frames);

// The voices SteadyPhasesAcross takes: one to a lane (4 with AVX2, else 2).
int AcrossLanes();

// SteadyPhases for AcrossLanes() voices at once, voice g's chains p[g], increment[g] and phase[g]
// (each voice `chains` chains), one voice to a lane: the same numbers as each voice's own.
void SteadyPhasesAcross(int chains, double* const* p, const double* const* increment,
                        double (*const* phase)[kMaxFrames], int frames);

// Whether PolyBlep below has lanes for the shape with this pulse width. Its increments must also
// lie in (0, 0.25), where the one-frame form never switches to its plain sine.
bool HasLanes(int shape, double pulseWidth);

// The values of PolyBLEP shape `shape` at phase[f] (in [0, 1)) with increment[f], times the
// amplitude, plus the offset, into out; as a second unison copy out = 0.5 * (out + value +
// offset), the one-frame sum. HasLanes must hold. Steady: increment[0] serves every frame.
void PolyBlep(int shape, const double* phase, const double* increment, bool steady, int frames,
              double amplitude, double pulseWidth, double offset, bool second, double* out);

// Modulator::SineOfCycles of every phase (each in [0, 1)).
void Sine(const double* phase, int frames, double* out);

// Three steady sines mixed: with s_c the sine of chain c's phase before frame f (SteadyPhases of
// three chains, the same conditions), out[f] = ((s_1 - s_0) + s_2) * gain. One pass: the three
// chains run side by side in lanes and each frame's sines are taken at once, so the phase
// recurrences run under the polynomials' work. The final phases go back into p.
void SteadySineMix(double* p, const double* increment, double gain, int frames, double* out);

// A wavetable's linearly interpolated samples at phase[f] (in [0, 1)) from a table of `length`
// samples (a power of two) into out; as a second unison copy out = 0.5 * (out + value).
// samples[length] must repeat samples[0] (as WaveTableSet's tables do).
void Table(const double* samples, std::uint32_t length, const double* phase, int frames,
           bool second, double* out);

// The increments of an oscillator's two copies for frames 1..frames-1 (frame 0 keeps the one
// set before): first[f] = scale[f - 1] * pitch * tune * lfo, second[f] = first[f] * detune.
void Increments(const double* scale, int frames, double pitch, double tune, double lfo,
                double detune, double* first, double* second);

// One frame's pitch, for a double (Note::StepPitch) or for lanes of frames (RestingPitch): the
// oscillators' increment scale hz * (pitchTranspose * bend * arp * fm) * inverseRate, and the
// sub-oscillator's step subBase * bend, times subFactor unless it is null (pitchTranspose = pitch
// factor x transpose, subBase = base increment x pitch x transpose, subFactor = arp x fm).
template <class T>
KV_LANES T IncrementScale(double hz, double pitchTranspose, T bend, double arp, double fm,
                          double inverseRate) {
  return hz * (pitchTranspose * bend * arp * fm) * inverseRate;
}
template <class T>
KV_LANES T SubStep(double subBase, T bend, const double* subFactor) {
  const T s = subBase * bend;
  return subFactor ? s * *subFactor : s;
}

// The pitch pass of frames whose pitch envelope, FM and arpeggio factors stay put: scale[f] and
// sub[f] of bend[f], as above.
void RestingPitch(const double* bend, int frames, double pitchTranspose, double arp, double fm,
                  double hz, double inverseRate, double subBase, const double* subFactor,
                  double* scale, double* sub);

// The smallest and the largest of values[0..frames) (frames > 0); false if any is NaN.
bool Bounds(const double* values, int frames, double* lowest, double* highest);

}  // namespace Quarnholt::OscillatorRun
