#include "voice/OscillatorRun.h"

#include <cstring>
#include <numbers>

#include "voice/Modulator.h"
#include "voice/PolyBLEP.h"
#include "platform/dsp/SimdLanes.h"

namespace Quarnholt::OscillatorRun {

namespace {

// The lanes' code is written once for any width and inlined into each entry point: two doubles
// (SSE2, which every x86-64 processor has) in the plain build, four (AVX2) in the entry points
// compiled for it, chosen at run time. Comparisons give lanes of all ones or zeros, and a ? b : c
// selects lane by lane. Everything here is inlined and file-local, so no AVX2 code is shared with
// the plain callers. No FMA: contraction would change the numbers.

using namespace SimdLanes;

// The lanes of a comparison's mask as bits, gathered in one step (SSE2's, which the wider lanes
// have too) rather than the lanes taken out one by one.
template <class M>
KV_LANES int MaskBits(M mask) {
  if constexpr (sizeof(M) == 32) {
    const V4 m = reinterpret_cast<V4>(mask);
    return __builtin_ia32_movmskpd(__builtin_shufflevector(m, m, 0, 1)) |
           __builtin_ia32_movmskpd(__builtin_shufflevector(m, m, 2, 3)) << 2;
  } else {
    return __builtin_ia32_movmskpd(reinterpret_cast<V2>(mask));
  }
}

// x - floor(x) for x in [0, 2), as PolyBLEP wraps there.
template <class V>
KV_LANES V Wrap(V x) {
  return x < 1.0 ? x : x - 1.0;
}

// Modulator::SineOfCycles for cycles in [0, 1), with minima for its selects: |u| is the smaller
// of c and 1 - c (exact where it is the smaller; the magnitude clears the sign of a -0), and
// min(a, 0.5 - a) is the quarter-wave fold (0.5 - a is exact where it is the smaller). u < 0
// exactly where c >= 0.5, and -s is s with its sign bit flipped. The same numbers, fewer steps.
template <class V>
KV_LANES V SineOfCycles(V c) {
  using M = MaskOf<V>;
  const V rest = 1.0 - c;
  const V m = c < rest ? c : rest;
  const V a = Magnitude(m);
  const V fold = 0.5 - a;
  const V x = 2.0 * std::numbers::pi * (a < fold ? a : fold);
  const V s = SinePolynomial(x);
  const M negative = c >= 0.5;
  return reinterpret_cast<V>(reinterpret_cast<M>(s) ^ (negative & (-0x7fffffffffffffffLL - 1)));
}

// Increments from which a saw's values all take the BLEP's division (see PolyBlepRun).
constexpr double kSawSkipBelow = 1.0 / 48.0;

// PolyBLEP::ValueAt before the amplitude, for t in [0, 1) and dt in (0, 0.25).
template <class V, int Shape>
KV_LANES V ShapeValue(V t, V dt, double w) {
  if constexpr (Shape == PolyBLEP::kSine)
    return SineOfCycles(t);
  else
    return PolyBLEP::CorrectedShape<V, Shape>(t, dt, w);
}

// The one-frame sums: value + offset for the first copy, 0.5 * (first + value + offset) for the
// second.
KV_LANES void PutOne(double* out, double y, double offset, bool second) {
  *out = second ? 0.5 * (*out + y + offset) : y + offset;
}

// Steady: one increment for every frame, read from increment[0].
template <class V, int Shape, bool Steady>
KV_LANES void PolyBlepRun(const double* phase, const double* increment, int frames,
                          double amplitude, double w, double offset, bool second, double* out) {
  constexpr int kL = kLanes<V>;
  const V steady = Splat<V>(increment[0]);
  const auto dt = [&](int f) { return Steady ? steady : Load<V>(increment + f); };
  int f = 0;
  if constexpr (Shape == PolyBLEP::kSawtooth && Steady) {
    // A saw's BLEP is 0 but within a frame of its jump, about two frames a cycle: where no lane
    // of two registers is that near, the value is the plain saw's and the division is spared.
    // Where the cycle is short, nearly every stretch has a jump and the test would only cost.
    if (increment[0] < kSawSkipBelow) {
      const V far = Splat<V>(1.0 - increment[0]);
      for (; f + 2 * kL <= frames; f += 2 * kL) {
        const V t0 = Load<V>(phase + f);
        const V t1 = Load<V>(phase + f + kL);
        const V u0 = Wrap(t0 + 0.5);
        const V u1 = Wrap(t1 + 0.5);
        const MaskOf<V> near = (u0 < steady) | (u0 > far) | (u1 < steady) | (u1 > far);
        V y0, y1;
        if (MaskBits(near) != 0) {
          y0 = amplitude * ShapeValue<V, Shape>(t0, steady, w);
          y1 = amplitude * ShapeValue<V, Shape>(t1, steady, w);
        } else {
          y0 = amplitude * (2.0 * u0 - 1.0 - Splat<V>(0.0));
          y1 = amplitude * (2.0 * u1 - 1.0 - Splat<V>(0.0));
        }
        if (second) {
          Store(out + f, 0.5 * (Load<V>(out + f) + y0 + offset));
          Store(out + f + kL, 0.5 * (Load<V>(out + f + kL) + y1 + offset));
        } else {
          Store(out + f, y0 + offset);
          Store(out + f + kL, y1 + offset);
        }
      }
    }
  }
  if (second) {
    for (; f + kL <= frames; f += kL) {
      const V y = amplitude * ShapeValue<V, Shape>(Load<V>(phase + f), dt(f), w);
      Store(out + f, 0.5 * (Load<V>(out + f) + y + offset));
    }
  } else {
    for (; f + kL <= frames; f += kL) {
      const V y = amplitude * ShapeValue<V, Shape>(Load<V>(phase + f), dt(f), w);
      Store(out + f, y + offset);
    }
  }
  for (; f < frames; ++f) {
    const double d = Steady ? increment[0] : increment[f];
    PutOne(out + f, PolyBLEP::ValueAt<Shape>(phase[f], d, amplitude, w), offset, second);
  }
}

template <class V, bool Steady>
KV_LANES void PolyBlepShapesOf(int shape, const double* phase, const double* increment, int frames,
                               double amplitude, double w, double offset, bool second,
                               double* out) {
  switch (shape) {
    case PolyBLEP::kSine:
      return PolyBlepRun<V, PolyBLEP::kSine, Steady>(phase, increment, frames, amplitude, w,
                                                     offset, second, out);
    case PolyBLEP::kTriangle:
      return PolyBlepRun<V, PolyBLEP::kTriangle, Steady>(phase, increment, frames, amplitude, w,
                                                         offset, second, out);
    case PolyBLEP::kSquare:
      return PolyBlepRun<V, PolyBLEP::kSquare, Steady>(phase, increment, frames, amplitude, w,
                                                       offset, second, out);
    case PolyBLEP::kRectangle:
      return PolyBlepRun<V, PolyBLEP::kRectangle, Steady>(phase, increment, frames, amplitude, w,
                                                          offset, second, out);
    case PolyBLEP::kSawtooth:
      return PolyBlepRun<V, PolyBLEP::kSawtooth, Steady>(phase, increment, frames, amplitude, w,
                                                         offset, second, out);
    default:
      return;
  }
}

template <class V>
KV_LANES void PolyBlepShapes(int shape, const double* phase, const double* increment, bool steady,
                             int frames, double amplitude, double w, double offset, bool second,
                             double* out) {
  if (steady) {
    PolyBlepShapesOf<V, true>(shape, phase, increment, frames, amplitude, w, offset, second, out);
  } else {
    PolyBlepShapesOf<V, false>(shape, phase, increment, frames, amplitude, w, offset, second, out);
  }
}

template <class V>
KV_LANES void SineRun(const double* phase, int frames, double* out) {
  constexpr int kL = kLanes<V>;
  int f = 0;
  for (; f + kL <= frames; f += kL) Store(out + f, SineOfCycles(Load<V>(phase + f)));
  for (; f < frames; ++f) out[f] = Modulator::SineOfCycles(phase[f]);
}

template <class V>
KV_LANES void TableRun(const double* samples, std::uint32_t length, const double* phase, int frames,
                       bool second, double* out) {
  constexpr int kL = kLanes<V>;
  using I = Index<V>;
  const double size = static_cast<double>(length);
  const std::uint32_t mask = length - 1;
  int f = 0;
  for (; f + kL <= frames; f += kL) {
    // x < length <= 2^31: the signed conversion truncates as the unsigned one does.
    const V x = size * Load<V>(phase + f);
    const I i = __builtin_convertvector(x, I);
    // Built from scalar loads in one expression: lane-by-lane stores into a vector on the stack
    // would stall its reload.
    // Each sample and its successor (the repeated first one past the end: the wrap of the
    // index) as one pair; the pairs of lanes 0 and 2, 1 and 3 share a register, so splitting them
    // into firsts and successors leaves the lanes in order.
    const auto pair = [&](int l) { return samples + static_cast<std::uint32_t>(i[l]); };
    V a;
    V b;
    if constexpr (kL == 4) {
      const V2 p0 = Load<V2>(pair(0));
      const V2 p1 = Load<V2>(pair(1));
      const V2 p2 = Load<V2>(pair(2));
      const V2 p3 = Load<V2>(pair(3));
      const V even = __builtin_shufflevector(p0, p2, 0, 1, 2, 3);
      const V odd = __builtin_shufflevector(p1, p3, 0, 1, 2, 3);
      a = __builtin_shuffle(even, odd, MaskOf<V4>{0, 4, 2, 6});
      b = __builtin_shuffle(even, odd, MaskOf<V4>{1, 5, 3, 7});
    } else {
      const V p0 = Load<V>(pair(0));
      const V p1 = Load<V>(pair(1));
      a = __builtin_shuffle(p0, p1, MaskOf<V2>{0, 2});
      b = __builtin_shuffle(p0, p1, MaskOf<V2>{1, 3});
    }
    const V value = a + (b - a) * (x - __builtin_convertvector(i, V));
    Store(out + f, second ? 0.5 * (Load<V>(out + f) + value) : value);
  }
  for (; f < frames; ++f) {
    const double x = size * phase[f];
    const std::uint32_t i = static_cast<std::uint32_t>(x);
    const double a = samples[i];
    const double value = a + (samples[(i + 1) & mask] - a) * (x - static_cast<double>(i));
    out[f] = second ? 0.5 * (out[f] + value) : value;
  }
}

template <class V>
KV_LANES bool BoundsRun(const double* values, int frames, double* lowest, double* highest) {
  constexpr int kL = kLanes<V>;
  // Two accumulators each, so that the compares of neighbouring vectors overlap.
  V lo0 = Splat<V>(values[0]);
  V hi0 = lo0;
  V lo1 = lo0;
  V hi1 = lo0;
  MaskOf<V> nan = lo0 != lo0;
  int f = 0;
  for (; f + 2 * kL <= frames; f += 2 * kL) {
    const V x = Load<V>(values + f);
    const V y = Load<V>(values + f + kL);
    lo0 = x < lo0 ? x : lo0;
    hi0 = x > hi0 ? x : hi0;
    lo1 = y < lo1 ? y : lo1;
    hi1 = y > hi1 ? y : hi1;
    nan |= (x != x) | (y != y);
  }
  for (; f < frames; ++f) {
    const V x = Splat<V>(values[f]);
    lo0 = x < lo0 ? x : lo0;
    hi0 = x > hi0 ? x : hi0;
    nan |= x != x;
  }
  lo0 = lo1 < lo0 ? lo1 : lo0;
  hi0 = hi1 > hi0 ? hi1 : hi0;
  double lo = lo0[0];
  double hi = hi0[0];
  bool any = nan[0] != 0;
  for (int l = 1; l < kL; ++l) {
    lo = lo0[l] < lo ? lo0[l] : lo;
    hi = hi0[l] > hi ? hi0[l] : hi;
    any = any || nan[l] != 0;
  }
  *lowest = lo;
  *highest = hi;
  return !any;
}

template <class V>
KV_LANES void IncrementsRun(const double* scale, int frames, double pitch, double tune, double lfo,
                            double detune, double* first, double* second) {
  constexpr int kL = kLanes<V>;
  int f = 1;
  for (; f + kL <= frames; f += kL) {
    const V a = Load<V>(scale + f - 1) * pitch * tune * lfo;
    Store(first + f, a);
    Store(second + f, a * detune);
  }
  for (; f < frames; ++f) {
    first[f] = scale[f - 1] * pitch * tune * lfo;
    second[f] = first[f] * detune;
  }
}

template <class V>
KV_LANES void RestingPitchRun(const double* bend, int frames, double pitchTranspose, double arp,
                              double fm, double hz, double inverseRate, double subBase,
                              const double* subFactor, double* scale, double* sub) {
  constexpr int kL = kLanes<V>;
  int f = 0;
  for (; f + kL <= frames; f += kL) {
    const V b = Load<V>(bend + f);
    Store(scale + f, IncrementScale(hz, pitchTranspose, b, arp, fm, inverseRate));
    Store(sub + f, SubStep(subBase, b, subFactor));
  }
  for (; f < frames; ++f) {
    scale[f] = IncrementScale(hz, pitchTranspose, bend[f], arp, fm, inverseRate);
    sub[f] = SubStep(subBase, bend[f], subFactor);
  }
}

template <int N>
void PhasesOf(double* p, const double (*increment)[kMaxFrames], double (*phase)[kMaxFrames],
              int frames) {
  double q[N];
  for (int c = 0; c < N; ++c) q[c] = p[c];
  for (int f = 0; f < frames; ++f) {
    // Unrolled, so that every chain's phase stays in a register (the arrays are one register and
    // fixed offsets); the wrap is a branch, seldom taken and well predicted, which keeps the
    // compare off each chain's critical path.
#pragma GCC unroll 8
    for (int c = 0; c < N; ++c) {
      phase[c][f] = q[c];
      const double x = q[c] + increment[c][f];
      q[c] = x < 1.0 ? x : x - 1.0;
    }
  }
  for (int c = 0; c < N; ++c) p[c] = q[c];
}

// SteadyPhases with voice g's chains in lane g: each lane adds and wraps as the one-voice chain
// does (x < 1 ? x : x - 1 as a select). L frames at a time, the phases turned from one register
// per frame to one row per voice before they are stored. Chains from0 .. from0 + N - 1 of each
// voice: at most four per pass, so that phases, increments and the frames' registers stay in
// registers.
// L frames of L chains side by side (one chain to a lane): column[t] = the phases before frame t,
// q the phases after the L frames. Where no sum of the L frames reaches 1, no select takes x - 1
// and the phases are the plain sums: only those are on the chain. The increments are positive, so
// the last sum is the largest; a wrap (about once a cycle) takes the frames again with the selects.
// Every lane of x lies below 1.
template <class V>
KV_LANES bool AllBelowOne(V x) {
  return MaskBits(x < 1.0) == (1 << kLanes<V>) - 1;
}

template <class V>
KV_LANES void StepChains(V& q, V d, V (&column)[kLanes<V>]) {
  V x = q;
#pragma GCC unroll 4
  for (int t = 0; t < kLanes<V>; ++t) {
    column[t] = x;
    x = x + d;
  }
  if (AllBelowOne(x)) {
    q = x;
    return;
  }
#pragma GCC unroll 4
  for (int t = 0; t < kLanes<V>; ++t) {
    column[t] = q;
    const V y = q + d;
    q = y < 1.0 ? y : y - 1.0;
  }
}

template <class V, int N>
KV_LANES void SteadyPhasesAcrossOf(int from0, double* const* p, const double* const* increment,
                                   double (*const* phase)[kMaxFrames], int frames) {
  constexpr int kL = kLanes<V>;
  V q[N];
  V d[N];
  double* row[kL][N];
  for (int c = 0; c < N; ++c) {
    q[c] = OfLanes<V>([&](int g) { return p[g][from0 + c]; });
    d[c] = OfLanes<V>([&](int g) { return increment[g][from0 + c]; });
    for (int g = 0; g < kL; ++g) row[g][c] = phase[g][from0 + c];
  }
  int f = 0;
  for (; f + kL <= frames; f += kL) {
    V column[N][kL];
#pragma GCC unroll 4
    for (int c = 0; c < N; ++c) {
      StepChains<V>(q[c], d[c], column[c]);
    }
#pragma GCC unroll 4
    for (int c = 0; c < N; ++c) {
      Transpose<V>(column[c]);
#pragma GCC unroll 4
      for (int g = 0; g < kL; ++g) Store(row[g][c] + f, column[c][g]);
    }
  }
  for (; f < frames; ++f) {
#pragma GCC unroll 4
    for (int c = 0; c < N; ++c) {
      for (int g = 0; g < kL; ++g) row[g][c][f] = q[c][g];
      const V x = q[c] + d[c];
      q[c] = x < 1.0 ? x : x - 1.0;
    }
  }
  for (int c = 0; c < N; ++c)
    for (int g = 0; g < kL; ++g) p[g][from0 + c] = q[c][g];
}

template <class V>
KV_LANES void SteadyPhasesAcrossRun(int chains, double* const* p, const double* const* increment,
                                    double (*const* phase)[kMaxFrames], int frames) {
  for (int from0 = 0; from0 < chains; from0 += 4) {
    switch (chains - from0) {
      case 1:
        SteadyPhasesAcrossOf<V, 1>(from0, p, increment, phase, frames);
        break;
      case 2:
        SteadyPhasesAcrossOf<V, 2>(from0, p, increment, phase, frames);
        break;
      case 3:
        SteadyPhasesAcrossOf<V, 3>(from0, p, increment, phase, frames);
        break;
      default:
        SteadyPhasesAcrossOf<V, 4>(from0, p, increment, phase, frames);
        break;
    }
  }
}

// SteadySineMix: the three chains in the lanes of one or two registers (a fourth lane, phase 0
// and increment 0, never wraps), kL frames at a time as in SteadyPhasesAcrossOf, the phases
// turned to one register of frames per chain and their sines mixed at once.
template <class V>
KV_LANES void SteadySineMixRun(double* p, const double* increment, double gain, int frames,
                               double* out) {
  constexpr int kL = kLanes<V>;
  constexpr int kChains = 3;
  constexpr int kGroups = (kChains + kL - 1) / kL;
  V q[kGroups];
  V d[kGroups];
  for (int g = 0; g < kGroups; ++g) {
    q[g] = OfLanes<V>([&](int l) { return g * kL + l < kChains ? p[g * kL + l] : 0.0; });
    d[g] = OfLanes<V>([&](int l) { return g * kL + l < kChains ? increment[g * kL + l] : 0.0; });
  }
  int f = 0;
  for (; f + kL <= frames; f += kL) {
    V column[kGroups][kL];
#pragma GCC unroll 2
    for (int g = 0; g < kGroups; ++g) {
      StepChains<V>(q[g], d[g], column[g]);
      Transpose<V>(column[g]);
    }
    const V s0 = SineOfCycles(column[0][0]);
    const V s1 = SineOfCycles(column[1 / kL][1 % kL]);
    const V s2 = SineOfCycles(column[2 / kL][2 % kL]);
    Store(out + f, ((s1 - s0) + s2) * gain);
  }
  double r[kGroups * kL];
  for (int g = 0; g < kGroups; ++g)
    for (int l = 0; l < kL; ++l) r[g * kL + l] = q[g][l];
  for (; f < frames; ++f) {
    const double s0 = Modulator::SineOfCycles(r[0]);
    const double s1 = Modulator::SineOfCycles(r[1]);
    const double s2 = Modulator::SineOfCycles(r[2]);
    out[f] = ((s1 - s0) + s2) * gain;
    for (int c = 0; c < kChains; ++c) {
      const double x = r[c] + increment[c];
      r[c] = x < 1.0 ? x : x - 1.0;
    }
  }
  for (int c = 0; c < kChains; ++c) p[c] = r[c];
}

// The entry points of each width.
void SteadyPhasesAcrossPlain(int chains, double* const* p, const double* const* increment,
                             double (*const* phase)[kMaxFrames], int frames) {
  SteadyPhasesAcrossRun<V2>(chains, p, increment, phase, frames);
}
void PolyBlepPlain(int shape, const double* phase, const double* increment, bool steady,
                   int frames, double amplitude, double w, double offset, bool second,
                   double* out) {
  PolyBlepShapes<V2>(shape, phase, increment, steady, frames, amplitude, w, offset, second, out);
}
void SinePlain(const double* phase, int frames, double* out) { SineRun<V2>(phase, frames, out); }
void SteadySineMixPlain(double* p, const double* increment, double gain, int frames,
                        double* out) {
  SteadySineMixRun<V2>(p, increment, gain, frames, out);
}
void TablePlain(const double* samples, std::uint32_t length, const double* phase, int frames,
                bool second, double* out) {
  TableRun<V2>(samples, length, phase, frames, second, out);
}
bool BoundsPlain(const double* values, int frames, double* lowest, double* highest) {
  return BoundsRun<V2>(values, frames, lowest, highest);
}
void IncrementsPlain(const double* scale, int frames, double pitch, double tune, double lfo,
                     double detune, double* first, double* second) {
  IncrementsRun<V2>(scale, frames, pitch, tune, lfo, detune, first, second);
}
void RestingPitchPlain(const double* bend, int frames, double pitchTranspose, double arp, double fm,
                       double hz, double inverseRate, double subBase, const double* subFactor,
                       double* scale, double* sub) {
  RestingPitchRun<V2>(bend, frames, pitchTranspose, arp, fm, hz, inverseRate, subBase, subFactor,
                      scale, sub);
}

#if KV_HAS_AVX2

KV_AVX2 void PolyBlepAvx2(int shape, const double* phase, const double* increment, bool steady,
                          int frames, double amplitude, double w, double offset, bool second,
                          double* out) {
  PolyBlepShapes<V4>(shape, phase, increment, steady, frames, amplitude, w, offset, second, out);
}
KV_AVX2 void SteadyPhasesAcrossAvx2(int chains, double* const* p, const double* const* increment,
                                    double (*const* phase)[kMaxFrames], int frames) {
  SteadyPhasesAcrossRun<V4>(chains, p, increment, phase, frames);
}
KV_AVX2 void SineAvx2(const double* phase, int frames, double* out) {
  SineRun<V4>(phase, frames, out);
}
KV_AVX2 void SteadySineMixAvx2(double* p, const double* increment, double gain, int frames,
                               double* out) {
  SteadySineMixRun<V4>(p, increment, gain, frames, out);
}
KV_AVX2 void TableAvx2(const double* samples, std::uint32_t length, const double* phase,
                       int frames, bool second, double* out) {
  // (Gathering the samples was tried: slower here than the scalar loads.)
  TableRun<V4>(samples, length, phase, frames, second, out);
}
KV_AVX2 bool BoundsAvx2(const double* values, int frames, double* lowest, double* highest) {
  return BoundsRun<V4>(values, frames, lowest, highest);
}
KV_AVX2 void IncrementsAvx2(const double* scale, int frames, double pitch, double tune, double lfo,
                            double detune, double* first, double* second) {
  IncrementsRun<V4>(scale, frames, pitch, tune, lfo, detune, first, second);
}
KV_AVX2 void RestingPitchAvx2(const double* bend, int frames, double pitchTranspose, double arp,
                              double fm, double hz, double inverseRate, double subBase,
                              const double* subFactor, double* scale, double* sub) {
  RestingPitchRun<V4>(bend, frames, pitchTranspose, arp, fm, hz, inverseRate, subBase, subFactor,
                      scale, sub);
}

#endif

}  // namespace

void Phases(int chains, double* p, const double (*increment)[kMaxFrames],
            double (*phase)[kMaxFrames], int frames) {
  switch (chains) {
    case 1:
      return PhasesOf<1>(p, increment, phase, frames);
    case 2:
      return PhasesOf<2>(p, increment, phase, frames);
    case 3:
      return PhasesOf<3>(p, increment, phase, frames);
    case 4:
      return PhasesOf<4>(p, increment, phase, frames);
    case 5:
      return PhasesOf<5>(p, increment, phase, frames);
    case 6:
      return PhasesOf<6>(p, increment, phase, frames);
    case 7:
      return PhasesOf<7>(p, increment, phase, frames);
    case 8:
      return PhasesOf<8>(p, increment, phase, frames);
    default:
      return;
  }
}

void SteadyPhases(int chains, double* p, const double* increment, double (*phase)[kMaxFrames],
                  int frames) {
  // The chains side by side, one to a lane, as SteadyPhasesAcross runs voices: where no lane
  // wraps in a block of frames only the sums are on the chains' path. A last group short of
  // chains fills its lanes with copies of its own chains: the same numbers stored twice.
  const int lanes = AcrossLanes();
  double* chainPhase[4];
  const double* chainIncrement[4];
  double (*row[4])[kMaxFrames];
  for (int from = 0; from < chains; from += lanes) {
    const int here = chains - from < lanes ? chains - from : lanes;
    for (int g = 0; g < lanes; ++g) {
      const int c = from + g % here;
      chainPhase[g] = p + c;
      chainIncrement[g] = increment + c;
      row[g] = phase + c;
    }
    SteadyPhasesAcross(1, chainPhase, chainIncrement, row, frames);
  }
}

int AcrossLanes() {
  return KV_SIMD_LANES(2, 4);
}

void SteadyPhasesAcross(int chains, double* const* p, const double* const* increment,
                        double (*const* phase)[kMaxFrames], int frames) {
  KV_SIMD_LANES(SteadyPhasesAcrossPlain, SteadyPhasesAcrossAvx2)(chains, p, increment, phase, frames);
}

bool Bounds(const double* values, int frames, double* lowest, double* highest) {
  return KV_SIMD_LANES(BoundsPlain, BoundsAvx2)(values, frames, lowest, highest);
}

void Increments(const double* scale, int frames, double pitch, double tune, double lfo,
                double detune, double* first, double* second) {
  KV_SIMD_LANES(IncrementsPlain, IncrementsAvx2)(scale, frames, pitch, tune, lfo, detune, first,
                                                 second);
}

void RestingPitch(const double* bend, int frames, double pitchTranspose, double arp, double fm,
                  double hz, double inverseRate, double subBase, const double* subFactor,
                  double* scale, double* sub) {
  KV_SIMD_LANES(RestingPitchPlain, RestingPitchAvx2)(bend, frames, pitchTranspose, arp, fm, hz,
                                                     inverseRate, subBase, subFactor, scale, sub);
}

bool HasLanes(int shape, double pulseWidth) {
  switch (shape) {
    case PolyBLEP::kSine:
    case PolyBLEP::kTriangle:
    case PolyBLEP::kSquare:
    case PolyBLEP::kSawtooth:
      return true;
    case PolyBLEP::kRectangle:
      // The second jump's wrap stays in [0, 2) only for such widths.
      return pulseWidth > 0.0 && pulseWidth <= 1.0;
    default:
      return false;
  }
}

void PolyBlep(int shape, const double* phase, const double* increment, bool steady, int frames,
              double amplitude, double pulseWidth, double offset, bool second, double* out) {
  KV_SIMD_LANES(PolyBlepPlain, PolyBlepAvx2)(shape, phase, increment, steady, frames, amplitude,
                                             pulseWidth, offset, second, out);
}

void Sine(const double* phase, int frames, double* out) {
  KV_SIMD_LANES(SinePlain, SineAvx2)(phase, frames, out);
}

void SteadySineMix(double* p, const double* increment, double gain, int frames, double* out) {
  KV_SIMD_LANES(SteadySineMixPlain, SteadySineMixAvx2)(p, increment, gain, frames, out);
}

void Table(const double* samples, std::uint32_t length, const double* phase, int frames,
           bool second, double* out) {
  KV_SIMD_LANES(TablePlain, TableAvx2)(samples, length, phase, frames, second, out);
}

}  // namespace Quarnholt::OscillatorRun
