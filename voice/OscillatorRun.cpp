#include "voice/OscillatorRun.h"

#include <cstring>
#include <numbers>

#include "voice/Modulator.h"
#include "voice/PolyBLEP.h"

namespace Quarnholt::OscillatorRun {

namespace {

// Two doubles: the SSE2 every x86-64 processor has. Comparisons give lanes of all ones or zeros,
// and a ? b : c selects lane by lane.
using V = double __attribute__((vector_size(16)));
using M = std::int64_t __attribute__((vector_size(16)));
constexpr int kLanes = 2;

inline V Load(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store(double* p, V v) { std::memcpy(p, &v, sizeof v); }

inline V Splat(double x) {
  V v;
  for (int i = 0; i < kLanes; ++i) v[i] = x;
  return v;
}

// x - floor(x) for x in [0, 2), as PolyBLEP wraps there.
inline V Wrap(V x) { return x < 1.0 ? x : x - 1.0; }

// PolyBLEP::Blep with a division in every lane; only the lanes near the jump keep its result.
inline V Blep(V u, V dt) {
  const M low = u < dt;
  const M high = u > 1.0 - dt;
  const V q = (low ? u : u - 1.0) / dt;
  const V x = low ? q - 1.0 : q + 1.0;
  const V r = x * x;
  return low ? -r : (high ? r : Splat(0.0));
}

// PolyBLEP::Blamp likewise.
inline V Blamp(V u, V dt) {
  const M low = u < dt;
  const M high = u > 1.0 - dt;
  const V q = (low ? u : u - 1.0) / dt;
  const V x = low ? q - 1.0 : q + 1.0;
  const V r = x * x * x / 3.0;
  return low ? -r : (high ? r : Splat(0.0));
}

// Modulator::SineOfCycles for cycles in [0, 1).
inline V SineOfCycles(V c) {
  const V u = c < 0.5 ? c : c - 1.0;
  const V a = reinterpret_cast<V>(reinterpret_cast<M>(u) & 0x7fffffffffffffffLL);
  const V x = 2.0 * std::numbers::pi * (a < 0.25 ? a : 0.5 - a);
  const V x2 = x * x;
  constexpr double c3 = -1.0 / 6.0;
  constexpr double c5 = 1.0 / 120.0;
  constexpr double c7 = -1.0 / 5040.0;
  constexpr double c9 = 1.0 / 362880.0;
  constexpr double c11 = -1.0 / 39916800.0;
  constexpr double c13 = 1.0 / 6227020800.0;
  constexpr double c15 = -1.0 / 1307674368000.0;
  constexpr double c17 = 1.0 / 355687428096000.0;
  const V s =
      x + x * x2 *
              (c3 + x2 * (c5 + x2 * (c7 + x2 * (c9 + x2 * (c11 + x2 * (c13 + x2 * (c15 + x2 * c17)))))));
  return u < 0.0 ? -s : s;
}

// PolyBLEP::ValueAt before the amplitude, for t in [0, 1) and dt in (0, 0.25).
template <int Shape>
inline V ShapeValue(V t, V dt, double w) {
  if constexpr (Shape == PolyBLEP::kSine) {
    return SineOfCycles(t);
  } else if constexpr (Shape == PolyBLEP::kTriangle) {
    V y = 4.0 * t;
    y = y >= 3.0 ? y - 4.0 : (y > 1.0 ? 2.0 - y : y);
    return y + 4.0 * dt * (Blamp(Wrap(t + 0.25), dt) - Blamp(Wrap(t + 0.75), dt));
  } else if constexpr (Shape == PolyBLEP::kSquare) {
    return (t < 0.5 ? Splat(1.0) : Splat(-1.0)) + Blep(t, dt) - Blep(Wrap(t + 0.5), dt);
  } else if constexpr (Shape == PolyBLEP::kRectangle) {
    return (t < w ? Splat(2.0 - 2.0 * w) : Splat(-2.0 * w)) + Blep(t, dt) -
           Blep(Wrap(t + 1.0 - w), dt);
  } else {
    const V u = Wrap(t + 0.5);
    return 2.0 * u - 1.0 - Blep(u, dt);
  }
}

// The one-frame sums: value + offset for the first copy, 0.5 * (first + value + offset) for the
// second.
inline void PutOne(double* out, double y, double offset, bool second) {
  *out = second ? 0.5 * (*out + y + offset) : y + offset;
}

template <int Shape>
void PolyBlepRun(const double* phase, const double* increment, int frames, double amplitude,
                 double w, double offset, bool second, double* out) {
  int f = 0;
  if (second) {
    for (; f + kLanes <= frames; f += kLanes) {
      const V y = amplitude * ShapeValue<Shape>(Load(phase + f), Load(increment + f), w);
      Store(out + f, 0.5 * (Load(out + f) + y + offset));
    }
  } else {
    for (; f + kLanes <= frames; f += kLanes) {
      const V y = amplitude * ShapeValue<Shape>(Load(phase + f), Load(increment + f), w);
      Store(out + f, y + offset);
    }
  }
  for (; f < frames; ++f)
    PutOne(out + f, PolyBLEP::ValueAt<Shape>(phase[f], increment[f], amplitude, w), offset, second);
}

template <int N>
void PhasesOf(double* p, const double* const* increment, double* const* phase, int frames) {
  double q[N];
  for (int c = 0; c < N; ++c) q[c] = p[c];
  for (int f = 0; f < frames; ++f) {
    // Unrolled, so that every chain's phase stays in a register; the wrap is a branch, seldom
    // taken and well predicted, which keeps the compare off each chain's critical path.
#pragma GCC unroll 8
    for (int c = 0; c < N; ++c) {
      phase[c][f] = q[c];
      const double x = q[c] + increment[c][f];
      q[c] = x < 1.0 ? x : x - 1.0;
    }
  }
  for (int c = 0; c < N; ++c) p[c] = q[c];
}

}  // namespace

void Phases(int chains, double* p, const double* const* increment, double* const* phase,
            int frames) {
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

bool Bounds(const double* values, int frames, double* lowest, double* highest) {
  // Two accumulators each, so that the compares of neighbouring pairs overlap.
  V lo0 = Splat(values[0]);
  V hi0 = lo0;
  V lo1 = lo0;
  V hi1 = lo0;
  M nan = lo0 != lo0;
  int f = 0;
  for (; f + 2 * kLanes <= frames; f += 2 * kLanes) {
    const V x = Load(values + f);
    const V y = Load(values + f + kLanes);
    lo0 = x < lo0 ? x : lo0;
    hi0 = x > hi0 ? x : hi0;
    lo1 = y < lo1 ? y : lo1;
    hi1 = y > hi1 ? y : hi1;
    nan |= (x != x) | (y != y);
  }
  for (; f < frames; ++f) {
    const V x = Splat(values[f]);
    lo0 = x < lo0 ? x : lo0;
    hi0 = x > hi0 ? x : hi0;
    nan |= x != x;
  }
  lo0 = lo1 < lo0 ? lo1 : lo0;
  hi0 = hi1 > hi0 ? hi1 : hi0;
  *lowest = lo0[0] < lo0[1] ? lo0[0] : lo0[1];
  *highest = hi0[0] > hi0[1] ? hi0[0] : hi0[1];
  return (nan[0] | nan[1]) == 0;
}

void Increments(const double* scale, int frames, double pitch, double tune, double lfo,
                double detune, double* first, double* second) {
  int f = 1;
  for (; f + kLanes <= frames; f += kLanes) {
    const V a = Load(scale + f - 1) * pitch * tune * lfo;
    Store(first + f, a);
    Store(second + f, a * detune);
  }
  for (; f < frames; ++f) {
    first[f] = scale[f - 1] * pitch * tune * lfo;
    second[f] = first[f] * detune;
  }
}

void RestingPitch(const double* bend, int frames, double pitchTranspose, double arp, double fm,
                  double hz, double inverseRate, double subBase, const double* subFactor,
                  double* scale, double* sub) {
  int f = 0;
  for (; f + kLanes <= frames; f += kLanes) {
    const V b = Load(bend + f);
    Store(scale + f, hz * (pitchTranspose * b * arp * fm) * inverseRate);
    const V s = subBase * b;
    Store(sub + f, subFactor ? s * *subFactor : s);
  }
  for (; f < frames; ++f) {
    scale[f] = hz * (pitchTranspose * bend[f] * arp * fm) * inverseRate;
    const double s = subBase * bend[f];
    sub[f] = subFactor ? s * *subFactor : s;
  }
}

bool HasLanes(int shape, double pulseWidth) {
  switch (shape) {
    case PolyBLEP::kSine:
    case PolyBLEP::kTriangle:
    case PolyBLEP::kSquare:
    case PolyBLEP::kSawtooth:
      break;
    case PolyBLEP::kRectangle:
      // The second jump's wrap stays in [0, 2) only for such widths.
      if (!(pulseWidth > 0.0 && pulseWidth <= 1.0)) return false;
      break;
    default:
      return false;
  }
  return true;
}

void PolyBlep(int shape, const double* phase, const double* increment, int frames,
              double amplitude, double pulseWidth, double offset, bool second, double* out) {
  switch (shape) {
    case PolyBLEP::kSine:
      return PolyBlepRun<PolyBLEP::kSine>(phase, increment, frames, amplitude, pulseWidth, offset, second, out);
    case PolyBLEP::kTriangle:
      return PolyBlepRun<PolyBLEP::kTriangle>(phase, increment, frames, amplitude, pulseWidth, offset,
                                              second, out);
    case PolyBLEP::kSquare:
      return PolyBlepRun<PolyBLEP::kSquare>(phase, increment, frames, amplitude, pulseWidth, offset,
                                            second, out);
    case PolyBLEP::kRectangle:
      return PolyBlepRun<PolyBLEP::kRectangle>(phase, increment, frames, amplitude, pulseWidth,
                                               offset, second, out);
    case PolyBLEP::kSawtooth:
      return PolyBlepRun<PolyBLEP::kSawtooth>(phase, increment, frames, amplitude, pulseWidth, offset,
                                              second, out);
    default:
      return;
  }
}

void Sine(const double* phase, int frames, double* out) {
  int f = 0;
  for (; f + kLanes <= frames; f += kLanes) Store(out + f, SineOfCycles(Load(phase + f)));
  for (; f < frames; ++f) out[f] = Modulator::SineOfCycles(phase[f]);
}

void Table(const double* samples, std::uint32_t length, const double* phase, int frames,
           bool second, double* out) {
  const double size = static_cast<double>(length);
  const std::uint32_t mask = length - 1;
  for (int f = 0; f < frames; ++f) {
    const double x = size * phase[f];
    const std::uint32_t i = static_cast<std::uint32_t>(x);
    const double a = samples[i];
    const double value = a + (samples[(i + 1) & mask] - a) * (x - static_cast<double>(i));
    out[f] = second ? 0.5 * (out[f] + value) : value;
  }
}

}  // namespace Quarnholt::OscillatorRun
