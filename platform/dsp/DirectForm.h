// Per-channel, per-section filter state in the two classic realisations. Direct Form I keeps
// the last two inputs and outputs; Direct Form II keeps two values per section and is built in
// its transposed arrangement: the canonical one keeps the recursive part's output, which a low
// cutoff scales up by 1/(1 + a1 + a2) (1e7 at 10 Hz), so every coefficient change of a glide
// multiplies that large state by new numerator weights; the transposed states stay at signal
// scale and glide as quietly as Direct Form I.
//
// Each form also runs one section on two channels at once, one channel per SSE2 lane. A lane
// performs the scalar Process's operations in the same order, and SSE2 rounds exactly as the
// scalar code does (nothing is contracted into a fused multiply-add on the x86-64 baseline), so
// a stereo pair gives the same numbers either way, in half the instructions.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/dsp/Biquad.h"
#include "platform/dsp/SimdLanes.h"

namespace Dsp {

using Quarnholt::SimdLanes::V2;

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A section's coefficients in both lanes.
struct PairCoefficients {
  PairCoefficients() = default;
  explicit PairCoefficients(const Biquad& c)
      : b0(_mm_set1_pd(c.b0)), b1(_mm_set1_pd(c.b1)), b2(_mm_set1_pd(c.b2)), a1(_mm_set1_pd(c.a1)),
        a2(_mm_set1_pd(c.a2)) {}
  __m128d b0, b1, b2, a1, a2;
};

class DirectFormI {
 public:
  void Reset();
  // Largest magnitude held (NaN when a value is NaN), and all values scaled by factor.
  double Magnitude() const;
  void Scale(double factor);

  double Process(double in, const Biquad& c) {
    const double out = c.b0 * in + c.b1 * m_x1 + c.b2 * m_x2 - c.a1 * m_y1 - c.a2 * m_y2;
    m_x2 = m_x1;
    m_x1 = in;
    m_y2 = m_y1;
    m_y1 = out;
    return out;
  }

  // Two channels' states, left in the low lane.
  class Pair {
   public:
    Pair() = default;
    Pair(const DirectFormI& left, const DirectFormI& right)
        : m_x1(_mm_set_pd(right.m_x1, left.m_x1)),
          m_x2(_mm_set_pd(right.m_x2, left.m_x2)),
          m_y1(_mm_set_pd(right.m_y1, left.m_y1)),
          m_y2(_mm_set_pd(right.m_y2, left.m_y2)) {}
    void Store(DirectFormI& left, DirectFormI& right) const {
      _mm_storel_pd(&left.m_x1, m_x1);
      _mm_storeh_pd(&right.m_x1, m_x1);
      _mm_storel_pd(&left.m_x2, m_x2);
      _mm_storeh_pd(&right.m_x2, m_x2);
      _mm_storel_pd(&left.m_y1, m_y1);
      _mm_storeh_pd(&right.m_y1, m_y1);
      _mm_storel_pd(&left.m_y2, m_y2);
      _mm_storeh_pd(&right.m_y2, m_y2);
    }
    __m128d Process(__m128d in, const PairCoefficients& c) {
      __m128d out = _mm_add_pd(_mm_mul_pd(c.b0, in), _mm_mul_pd(c.b1, m_x1));
      out = _mm_add_pd(out, _mm_mul_pd(c.b2, m_x2));
      out = _mm_sub_pd(out, _mm_mul_pd(c.a1, m_y1));
      out = _mm_sub_pd(out, _mm_mul_pd(c.a2, m_y2));
      m_x2 = m_x1;
      m_x1 = in;
      m_y2 = m_y1;
      m_y1 = out;
      return out;
    }

   private:
    __m128d m_x1, m_x2, m_y1, m_y2;
  };

  template <class V, int N>
  class Series;

 private:
  double m_x1 = 0.0;
  double m_x2 = 0.0;
  double m_y1 = 0.0;
  double m_y2 = 0.0;
};

// A section's coefficients in every lane of a vector of doubles (lane k takes its section from
// the chain lane k belongs to).
template <class V>
struct LaneCoefficients {
  V b0, b1, b2, a1, a2;
};

// N sections in series, one channel per lane of V (V2 converts to and from __m128d, V4 to and
// from __m256d). A
// section's last two inputs are the last two outputs of the section before it, so the chain
// keeps N + 1 histories (the chain's input, then each section's output) instead of 2N values:
// fewer to hold in registers, the same operations in the same order per sample as Process.
// Nested by value so every value has a name of its own and stays in a register across the
// sample loop; always inlined, so a four-lane copy exists only inside its AVX2 caller.
template <class V, int N>
class DirectFormI::Series {
 public:
  static constexpr int kLanes = sizeof(V) / sizeof(double);
  // Per lane, the states of the chain's sections in order.
  using Channels = DirectFormI* const* [kLanes];

  // Whether the sections' states link up bit for bit. A reset or a rescale of one section breaks
  // that; two samples through the chain restore it.
  static bool Linked(const Channels& states) {
    for (int s = 0; s + 1 < N; ++s)
      for (DirectFormI* const* lane : states)
        if (!SameBits(lane[s]->m_y1, lane[s + 1]->m_x1) || !SameBits(lane[s]->m_y2, lane[s + 1]->m_x2))
          return false;
    return true;
  }

  KV_LANES explicit Series(const Channels& states)
      : m_h1(Gather(states, 0, &DirectFormI::m_x1)),
        m_h2(Gather(states, 0, &DirectFormI::m_x2)),
        m_rest(states) {}

  KV_LANES void Store(const Channels& states) const {
    Scatter(states, 0, &DirectFormI::m_x1, m_h1);
    Scatter(states, 0, &DirectFormI::m_x2, m_h2);
    m_rest.Store(states);
  }

  // One sample through the chain, section s with coefficients c[s].
  KV_LANES V Process(V in, const LaneCoefficients<V>* c) { return Step(m_h1, m_h2, m_rest, in, c); }

 private:
  KV_LANES static V Gather(const Channels& states, int s, double DirectFormI::*member) {
    V v;
    for (int k = 0; k < kLanes; ++k) v[k] = states[k][s]->*member;
    return v;
  }
  KV_LANES static void Scatter(const Channels& states, int s, double DirectFormI::*member, V v) {
    for (int k = 0; k < kLanes; ++k) states[k][s]->*member = v[k];
  }

  // The output history of section S and those after it.
  template <int S, bool kLast = (S + 1 >= N)>
  struct Outputs {
    KV_LANES explicit Outputs(const Channels& states)
        : h1(Gather(states, S, &DirectFormI::m_y1)), h2(Gather(states, S, &DirectFormI::m_y2)), rest(states) {}
    KV_LANES void Store(const Channels& states) const {
      Scatter(states, S, &DirectFormI::m_y1, h1);
      Scatter(states, S, &DirectFormI::m_y2, h2);
      Scatter(states, S + 1, &DirectFormI::m_x1, h1);
      Scatter(states, S + 1, &DirectFormI::m_x2, h2);
      rest.Store(states);
    }
    V h1, h2;
    Outputs<S + 1> rest;
  };
  template <int S>
  struct Outputs<S, true> {
    KV_LANES explicit Outputs(const Channels& states)
        : h1(Gather(states, S, &DirectFormI::m_y1)), h2(Gather(states, S, &DirectFormI::m_y2)) {}
    KV_LANES void Store(const Channels& states) const {
      Scatter(states, S, &DirectFormI::m_y1, h1);
      Scatter(states, S, &DirectFormI::m_y2, h2);
    }
    V h1, h2;
  };

  // Section S of the chain: its input history (h1, h2), its output history and the rest in out.
  template <int S>
  KV_LANES static V Step(V& h1, V& h2, Outputs<S>& out, V in, const LaneCoefficients<V>* c) {
    const LaneCoefficients<V>& k = c[S];
    const V y = k.b0 * in + k.b1 * h1 + k.b2 * h2 - k.a1 * out.h1 - k.a2 * out.h2;
    h2 = h1;
    h1 = in;
    if constexpr (S + 1 < N) {
      return Step<S + 1>(out.h1, out.h2, out.rest, y, c);
    } else {
      out.h2 = out.h1;
      out.h1 = y;
      return y;
    }
  }

  V m_h1, m_h2;  // the chain's input history: last sample, the one before
  Outputs<0> m_rest;
};

class DirectFormII {
 public:
  void Reset();
  double Magnitude() const;
  void Scale(double factor);

  double Process(double in, const Biquad& c) {
    const double out = c.b0 * in + m_s1;
    m_s1 = c.b1 * in - c.a1 * out + m_s2;
    m_s2 = c.b2 * in - c.a2 * out;
    return out;
  }

  // Two channels' states, left in the low lane.
  class Pair {
   public:
    Pair() = default;
    Pair(const DirectFormII& left, const DirectFormII& right)
        : m_s1(_mm_set_pd(right.m_s1, left.m_s1)), m_s2(_mm_set_pd(right.m_s2, left.m_s2)) {}
    void Store(DirectFormII& left, DirectFormII& right) const {
      _mm_storel_pd(&left.m_s1, m_s1);
      _mm_storeh_pd(&right.m_s1, m_s1);
      _mm_storel_pd(&left.m_s2, m_s2);
      _mm_storeh_pd(&right.m_s2, m_s2);
    }
    __m128d Process(__m128d in, const PairCoefficients& c) {
      const __m128d out = _mm_add_pd(_mm_mul_pd(c.b0, in), m_s1);
      m_s1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(c.b1, in), _mm_mul_pd(c.a1, out)), m_s2);
      m_s2 = _mm_sub_pd(_mm_mul_pd(c.b2, in), _mm_mul_pd(c.a2, out));
      return out;
    }

   private:
    __m128d m_s1, m_s2;
  };

 private:
  double m_s1 = 0.0;
  double m_s2 = 0.0;
};

// Far above anything a stable design holds for a signal near full scale (a Q of 16 or a
// +24 dB shelf stays below 100), so only a runaway reaches it.
inline constexpr double kStateLimit = 1e4;

// A safety net after each run: direct forms amplify a resonance whose frequency falls fast
// (the stored values are read as a larger swing of the slower oscillation), so a very narrow
// band jumped across the whole range again and again could build up without end. A section
// beyond kStateLimit is scaled back to it; one holding NaN or infinity (from such input) is
// cleared, so the filter recovers instead of staying silent or blown.
template <class State>
void LimitStates(State* states, int count) {
  for (int s = 0; s < count; ++s) {
    const double m = states[s].Magnitude();
    if (m <= kStateLimit) continue;
    if (m < std::numeric_limits<double>::infinity())
      states[s].Scale(kStateLimit / m);
    else
      states[s].Reset();
  }
}

// Every sample holds the same zero.
// A gliding section's coefficients k samples on from `from`, `step` per sample.
inline Biquad RampedCoefficients(const Biquad& from, const Biquad& step, double k) {
  Biquad c;
  c.b0 = from.b0 + k * step.b0;
  c.b1 = from.b1 + k * step.b1;
  c.b2 = from.b2 + k * step.b2;
  c.a1 = from.a1 + k * step.a1;
  c.a2 = from.a2 + k * step.a2;
  return c;
}

inline bool IsSilentRun(const double* samples, int count) {
  if (count <= 0 || samples[0] != 0.0) return false;
  for (int n = 1; n < count; ++n)
    if (!SameBits(samples[n], samples[0])) return false;
  return true;
}

// Runs count samples of one channel in place through the cascade's sections, one section over
// the whole run at a time (states holds one entry per section).
template <class State>
void RunCascade(const Cascade& cascade, State* states, double* samples, int count) {
  bool silent = IsSilentRun(samples, count);
  for (int s = 0; s < cascade.stageCount; ++s) {
    const Biquad c = cascade.stages[s];
    State state = states[s];
    int n = 0;
    if (silent) {
      // A section at rest fed silence: when one sample leaves it exactly as it was and passes
      // the zero through, every further one does the same, so the rest of the run is skipped.
      const State before = state;
      const double in = samples[0];
      samples[0] = state.Process(in, c);
      n = 1;
      if (SameBits(state, before) && SameBits(samples[0], in)) {
        n = count;
      } else {
        silent = false;
      }
    }
    for (; n < count; ++n) samples[n] = state.Process(samples[n], c);
    states[s] = state;
  }
}

// As RunCascade, with coefficients that move in a straight line: the sample at position k of a
// ramp (k = position + 1 for the first sample of this run) uses from + k * step.
template <class State>
void RunCascadeRamp(const Cascade& from, const Cascade& step, int position, State* states,
                    double* samples, int count) {
  for (int s = 0; s < from.stageCount; ++s) {
    const Biquad f = from.stages[s];
    const Biquad d = step.stages[s];
    State state = states[s];
    for (int n = 0; n < count; ++n) {
      const Biquad c = RampedCoefficients(f, d, position + n + 1);
      samples[n] = state.Process(samples[n], c);
    }
    states[s] = state;
  }
}

// Sections that run one after another on a stereo pair, in place: one cascade, or several that
// follow each other on the same channels.
template <class State>
struct PairChain {
  static constexpr int kMaxSections = 2 * kMaxStages;

  double* left = nullptr;
  double* right = nullptr;
  int count = 0;
  const Biquad* coefficients[kMaxSections];
  State* leftStates[kMaxSections];
  State* rightStates[kMaxSections];

  // Appends the cascade's sections with their states; false (nothing added) when they do not fit.
  bool Add(const Cascade& cascade, State* leftStatesIn, State* rightStatesIn) {
    if (count + cascade.stageCount > kMaxSections) return false;
    for (int s = 0; s < cascade.stageCount; ++s, ++count) {
      coefficients[count] = &cascade.stages[s];
      leftStates[count] = &leftStatesIn[s];
      rightStates[count] = &rightStatesIn[s];
    }
    return true;
  }
};

inline LaneCoefficients<V2> PairLanes(const Biquad& c) {
  return {_mm_set1_pd(c.b0), _mm_set1_pd(c.b1), _mm_set1_pd(c.b2), _mm_set1_pd(c.a1), _mm_set1_pd(c.a2)};
}

// Stands in for an empty chain of linked sections.
struct NoSeries {
  using Channels = DirectFormI* const* [2];
  explicit NoSeries(const Channels&) {}
  static bool Linked(const Channels&) { return true; }
  void Store(const Channels&) const {}
  V2 Process(V2 in, const LaneCoefficients<V2>*) { return in; }
};

// The sample loop of two chains of sections on stereo pairs (either may be empty): each sample
// goes through chain a's sections in order, then through chain b's; coefficientsA(s, n) and
// coefficientsB(s, n) give section s's coefficients at sample n. The sections are reached by
// constant indices only, so their states stay in registers for the whole loop.
template <class Pair, int... IA, int... IB, class ChainA, class ChainB, class CoefficientsA, class CoefficientsB>
inline void RunPairChainsLoop(std::integer_sequence<int, IA...>, std::integer_sequence<int, IB...>,
                              std::array<Pair, sizeof...(IA)>& sa, std::array<Pair, sizeof...(IB)>& sb,
                              const ChainA& a, const ChainB& b, int count, const CoefficientsA& coefficientsA,
                              const CoefficientsB& coefficientsB) {
  double* const aLeft = a.left;
  double* const aRight = a.right;
  double* const bLeft = b.left;
  double* const bRight = b.right;
  for (int n = 0; n < count; ++n) {
    if constexpr (sizeof...(IA) > 0) {
      __m128d x = _mm_loadh_pd(_mm_load_sd(aLeft + n), aRight + n);
      ((x = std::get<IA>(sa).Process(x, coefficientsA(IA, n))), ...);
      _mm_storel_pd(aLeft + n, x);
      _mm_storeh_pd(aRight + n, x);
    }
    if constexpr (sizeof...(IB) > 0) {
      __m128d x = _mm_loadh_pd(_mm_load_sd(bLeft + n), bRight + n);
      ((x = std::get<IB>(sb).Process(x, coefficientsB(IB, n))), ...);
      _mm_storel_pd(bLeft + n, x);
      _mm_storeh_pd(bRight + n, x);
    }
  }
}

// Linked Direct Form I chains of N sections each on two pairs, all four channels in the lanes of
// one AVX2 vector (the chains' sections side by side); false, doing nothing, where the
// processor or the lane switch wants the two-lane form.
bool RunLinkedChainsWide(const PairChain<DirectFormI>& a, const PairChain<DirectFormI>& b, int sections,
                         int frames);

// Two chains of NA and NB sections, sample by sample: each sample goes through a chain's
// sections in order, so a section sees the same input sequence as when run over the whole block
// alone, while the recursions of different sections (and chains) overlap in the pipeline. The
// sections are reached by constant indices only, so their states live in registers for the
// whole loop instead of going through memory every sample.
template <class State, int NA, int NB>
void RunChainsPairN(const PairChain<State>& a, const PairChain<State>& b, int frames) {
  if constexpr (std::is_same_v<State, DirectFormI> && NA == 0 && NB > 0) {
    RunChainsPairN<State, NB, 0>(b, a, frames);  // the chains are independent
    return;
  } else if constexpr (std::is_same_v<State, DirectFormI> && NA > 0) {
    using SeriesA = DirectFormI::Series<V2, NA>;
    using SeriesB = std::conditional_t<(NB > 0), DirectFormI::Series<V2, NB>, NoSeries>;
    const typename SeriesA::Channels statesA = {a.leftStates, a.rightStates};
    const typename SeriesB::Channels statesB = {b.leftStates, b.rightStates};
    if (SeriesA::Linked(statesA) && SeriesB::Linked(statesB)) {
      if constexpr (NA == NB) {
        if (RunLinkedChainsWide(a, b, NA, frames)) return;
      }
      LaneCoefficients<V2> ca[NA + 1];
      LaneCoefficients<V2> cb[NB + 1];
      for (int s = 0; s < NA; ++s) ca[s] = PairLanes(*a.coefficients[s]);
      for (int s = 0; s < NB; ++s) cb[s] = PairLanes(*b.coefficients[s]);
      SeriesA sa(statesA);
      SeriesB sb(statesB);
      double* const aLeft = a.left;
      double* const aRight = a.right;
      double* const bLeft = b.left;
      double* const bRight = b.right;
      for (int n = 0; n < frames; ++n) {
        const __m128d x = sa.Process(_mm_loadh_pd(_mm_load_sd(aLeft + n), aRight + n), ca);
        _mm_storel_pd(aLeft + n, x);
        _mm_storeh_pd(aRight + n, x);
        if constexpr (NB > 0) {
          const __m128d y = sb.Process(_mm_loadh_pd(_mm_load_sd(bLeft + n), bRight + n), cb);
          _mm_storel_pd(bLeft + n, y);
          _mm_storeh_pd(bRight + n, y);
        }
      }
      sa.Store(statesA);
      sb.Store(statesB);
      return;
    }
  }
  using Pair = typename State::Pair;
  [&]<int... IA, int... IB>(std::integer_sequence<int, IA...> ia, std::integer_sequence<int, IB...> ib) {
    const PairCoefficients ca[NA + 1] = {PairCoefficients(*a.coefficients[IA])...};
    const PairCoefficients cb[NB + 1] = {PairCoefficients(*b.coefficients[IB])...};
    std::array<Pair, NA> sa = {Pair(*a.leftStates[IA], *a.rightStates[IA])...};
    std::array<Pair, NB> sb = {Pair(*b.leftStates[IB], *b.rightStates[IB])...};
    RunPairChainsLoop(
        ia, ib, sa, sb, a, b, frames, [&](int s, int) -> const PairCoefficients& { return ca[s]; },
        [&](int s, int) -> const PairCoefficients& { return cb[s]; });
    (std::get<IA>(sa).Store(*a.leftStates[IA], *a.rightStates[IA]), ...);
    (std::get<IB>(sb).Store(*b.leftStates[IB], *b.rightStates[IB]), ...);
  }(std::make_integer_sequence<int, NA>{}, std::make_integer_sequence<int, NB>{});
}

// Runs two independent chains (either may be empty) over frames samples.
template <class State>
void RunChainsPair(const PairChain<State>& a, const PairChain<State>& b, int frames) {
  constexpr int kMax = 4;  // sections per chain with a loop of their own
  using Runner = void (*)(const PairChain<State>&, const PairChain<State>&, int);
  static constexpr auto kRunners = []<int... I>(std::integer_sequence<int, I...>) {
    return std::array<Runner, sizeof...(I)>{&RunChainsPairN<State, I / (kMax + 1), I % (kMax + 1)>...};
  }(std::make_integer_sequence<int, (kMax + 1) * (kMax + 1)>{});
  if (a.count <= kMax && b.count <= kMax) {
    kRunners[a.count * (kMax + 1) + b.count](a, b, frames);
    return;
  }
  // Longer chains: one section over the whole run at a time, each chain in its order.
  for (const PairChain<State>* chain : {&a, &b}) {
    for (int s = 0; s < chain->count; ++s) {
      PairChain<State> one;
      one.left = chain->left;
      one.right = chain->right;
      one.count = 1;
      one.coefficients[0] = chain->coefficients[s];
      one.leftStates[0] = chain->leftStates[s];
      one.rightStates[0] = chain->rightStates[s];
      RunChainsPairN<State, 1, 0>(one, one, frames);
    }
  }
}

// As RunCascade on the two channels of a stereo pair side by side (same numbers).
template <class State>
void RunCascadePair(const Cascade& cascade, State* leftStates, State* rightStates, double* left,
                    double* right, int count) {
  PairChain<State> chain;
  chain.left = left;
  chain.right = right;
  chain.Add(cascade, leftStates, rightStates);
  RunChainsPair(chain, PairChain<State>{}, count);
}

// Ramping sections that run one after another on a stereo pair, in place, all at one ramp
// position: the ramps of one or several cascades that follow each other on the same channels.
template <class State>
struct RampChain {
  static constexpr int kMaxSections = 2 * kMaxStages;

  double* left = nullptr;
  double* right = nullptr;
  int count = 0;
  const Biquad* from[kMaxSections];
  const Biquad* step[kMaxSections];
  State* leftStates[kMaxSections];
  State* rightStates[kMaxSections];

  // Appends the sections of a ramp from `from` by `step`; false (nothing added) when they do not fit.
  bool Add(const Cascade& fromIn, const Cascade& stepIn, State* leftStatesIn, State* rightStatesIn) {
    if (count + fromIn.stageCount > kMaxSections) return false;
    for (int s = 0; s < fromIn.stageCount; ++s, ++count) {
      from[count] = &fromIn.stages[s];
      step[count] = &stepIn.stages[s];
      leftStates[count] = &leftStatesIn[s];
      rightStates[count] = &rightStatesIn[s];
    }
    return true;
  }
};

// RampedCoefficients in both lanes: each lane does its operations on the same numbers.
inline PairCoefficients RampedPair(const PairCoefficients& f, const PairCoefficients& d, __m128d k) {
  PairCoefficients c;
  c.b0 = _mm_add_pd(f.b0, _mm_mul_pd(k, d.b0));
  c.b1 = _mm_add_pd(f.b1, _mm_mul_pd(k, d.b1));
  c.b2 = _mm_add_pd(f.b2, _mm_mul_pd(k, d.b2));
  c.a1 = _mm_add_pd(f.a1, _mm_mul_pd(k, d.a1));
  c.a2 = _mm_add_pd(f.a2, _mm_mul_pd(k, d.a2));
  return c;
}

// Two ramp chains of NA and NB sections over count samples, sample by sample: each section sees
// the inputs and coefficients it sees when run over the whole run alone, while the recursions of
// the sections (and chains) overlap.
template <class State, int NA, int NB>
void RunRampChainsPairN(const RampChain<State>& a, const RampChain<State>& b, int position, int count) {
  using Pair = typename State::Pair;
  [&]<int... IA, int... IB>(std::integer_sequence<int, IA...> ia, std::integer_sequence<int, IB...> ib) {
    const PairCoefficients fa[NA + 1] = {PairCoefficients(*a.from[IA])...};
    const PairCoefficients da[NA + 1] = {PairCoefficients(*a.step[IA])...};
    const PairCoefficients fb[NB + 1] = {PairCoefficients(*b.from[IB])...};
    const PairCoefficients db[NB + 1] = {PairCoefficients(*b.step[IB])...};
    std::array<Pair, NA> sa = {Pair(*a.leftStates[IA], *a.rightStates[IA])...};
    std::array<Pair, NB> sb = {Pair(*b.leftStates[IB], *b.rightStates[IB])...};
    RunPairChainsLoop(
        ia, ib, sa, sb, a, b, count,
        [&](int s, int n) { return RampedPair(fa[s], da[s], _mm_set1_pd(position + n + 1)); },
        [&](int s, int n) { return RampedPair(fb[s], db[s], _mm_set1_pd(position + n + 1)); });
    (std::get<IA>(sa).Store(*a.leftStates[IA], *a.rightStates[IA]), ...);
    (std::get<IB>(sb).Store(*b.leftStates[IB], *b.rightStates[IB]), ...);
  }(std::make_integer_sequence<int, NA>{}, std::make_integer_sequence<int, NB>{});
}

// Runs two independent ramp chains (either may be empty); false, doing nothing, when a chain is
// longer than the loops made for it.
template <class State>
bool RunRampChainsPair(const RampChain<State>& a, const RampChain<State>& b, int position, int count) {
  constexpr int kMax = kMaxStages;  // sections per chain with a loop of their own
  using Runner = void (*)(const RampChain<State>&, const RampChain<State>&, int, int);
  static constexpr auto kRunners = []<int... I>(std::integer_sequence<int, I...>) {
    return std::array<Runner, sizeof...(I)>{&RunRampChainsPairN<State, I / (kMax + 1), I % (kMax + 1)>...};
  }(std::make_integer_sequence<int, (kMax + 1) * (kMax + 1)>{});
  if (a.count > kMax || b.count > kMax) return false;
  kRunners[a.count * (kMax + 1) + b.count](a, b, position, count);
  return true;
}

// As RunCascadeRamp on the two channels of a stereo pair side by side (same numbers).
template <class State>
void RunCascadeRampPair(const Cascade& from, const Cascade& step, int position, State* leftStates,
                        State* rightStates, double* left, double* right, int count) {
  RampChain<State> chain;
  chain.left = left;
  chain.right = right;
  chain.Add(from, step, leftStates, rightStates);
  RunRampChainsPair(chain, RampChain<State>{}, position, count);
}

}  // namespace Dsp
