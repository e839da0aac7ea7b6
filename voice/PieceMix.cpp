#include "voice/PieceMix.h"

#include <utility>

#include "platform/dsp/SimdLanes.h"
#include "voice/OscFilterUnit.h"

namespace Quarnholt {

namespace {

// FinishPiece's frame loops, written once for a lane type T (double for a last odd frame, two
// doubles in SSE2, four in AVX2 behind a run-time choice; not on Windows), each lane doing one
// frame's operations in their order. Everything here is file-local and always inlined into its
// entry point, so no AVX2 copy stands in for the plain one; no lambdas (their bodies would not
// take the entry point's target). No FMA.

using namespace SimdLanes;

template <class T, bool SettledBalance, bool SteadyPan, bool Declicked, bool SteadyVolume>
KV_LANES void MixFrames(const OscillatorMix& m, int j) {
  T f;
  if constexpr (SettledBalance)
    f = m.leftShare * Load<T>(m.filteredLeft + j) + m.balance * Load<T>(m.filteredRight + j);
  else
    f = Load<T>(m.filtered + j);
  T v;
  if constexpr (SteadyVolume)
    v = Splat<T>(m.volume[0]);
  else
    v = Load<T>(m.volume + j);
  T y;
  if constexpr (Declicked)
    y = f * Load<T>(m.declick + j) * v;
  else
    y = f * v;
  if constexpr (SteadyPan) {
    Store(m.nearSide + j, Load<T>(m.nearSide + j) + y);
    Store(m.farSide + j, Load<T>(m.farSide + j) + m.farGain * y);
  } else {
    const T p = Load<T>(m.pan + j);
    // Both sides' gains, then the pan's side picks: selects rather than a branch.
    const T towardRight = (2.0 - 2.0 * p) * y;
    const T towardLeft = 2.0 * p * y;
    const auto leftSide = p < Splat<T>(0.5);
    Store(m.left + j, Load<T>(m.left + j) + (leftSide ? y : towardRight));
    Store(m.right + j, Load<T>(m.right + j) + (leftSide ? towardLeft : y));
  }
}

template <class V, int Flags>
KV_LANES void MixRun(const OscillatorMix& m) {
  constexpr int kL = static_cast<int>(sizeof(V) / sizeof(double));
  constexpr bool kSettled = (Flags & kMixSettledBalance) != 0;
  constexpr bool kSteadyPan = (Flags & kMixSteadyPan) != 0;
  constexpr bool kDeclicked = (Flags & kMixDeclicked) != 0;
  constexpr bool kSteadyVolume = (Flags & kMixSteadyVolume) != 0;
  int j = 0;
  for (; j + kL <= m.count; j += kL) MixFrames<V, kSettled, kSteadyPan, kDeclicked, kSteadyVolume>(m, j);
  for (; j < m.count; ++j) MixFrames<double, kSettled, kSteadyPan, kDeclicked, kSteadyVolume>(m, j);
}

template <class V, int... Flags>
KV_LANES void MixOfFlags(const OscillatorMix& m, int flags, std::integer_sequence<int, Flags...>) {
  ((flags == Flags ? MixRun<V, Flags>(m) : void()), ...);
}

template <class T>
KV_LANES void SumFrames(const VoiceSum& s, int j) {
  const int i = s.start + j;
  // Velocity scales the envelope output and, once more, the whole voice.
  const T gain = s.velocity * Load<T>(s.volumeLevel + j);
  const T click = gain * Load<T>(s.clickIn + i);
  Store(s.outLeft + i, Load<T>(s.outLeft + i) + (gain * Load<T>(s.left + j) + click));
  Store(s.outRight + i, Load<T>(s.outRight + i) + (gain * Load<T>(s.right + j) + click));
  if (s.subLayer)
    Store(s.subLayer + i, Load<T>(s.subLayer + i) + gain * Load<T>(s.subIn + i));
  if (s.volumeEnvelopeSum) {
    Store(s.volumeEnvelopeSum + i,
               Load<T>(s.volumeEnvelopeSum + i) + Load<T>(s.volumeLevel + j));
  }
  if (s.filterEnvelopeSum) {
    Store(s.filterEnvelopeSum + i,
               Load<T>(s.filterEnvelopeSum + i) + Load<T>(s.filterLevel + j));
  }
}

template <class V>
KV_LANES void SumRun(const VoiceSum& s) {
  constexpr int kL = static_cast<int>(sizeof(V) / sizeof(double));
  int j = 0;
  for (; j + kL <= s.count; j += kL) SumFrames<V>(s, j);
  for (; j < s.count; ++j) SumFrames<double>(s, j);
}

void MixPlain(const OscillatorMix& m, int flags) {
  MixOfFlags<SimdLanes::V2>(m, flags, std::make_integer_sequence<int, 16>{});
}
void SumPlain(const VoiceSum& s) { SumRun<SimdLanes::V2>(s); }

#if KV_HAS_AVX2
KV_AVX2 void MixAvx2(const OscillatorMix& m, int flags) {
  MixOfFlags<SimdLanes::V4>(m, flags, std::make_integer_sequence<int, 16>{});
}
KV_AVX2 void SumAvx2(const VoiceSum& s) { SumRun<SimdLanes::V4>(s); }
#endif

}  // namespace

void MixOscillator(const OscillatorMix& m, int flags) { KV_SIMD_LANES(MixPlain, MixAvx2)(m, flags); }

void AddVoiceSum(const VoiceSum& s) { KV_SIMD_LANES(SumPlain, SumAvx2)(s); }

}  // namespace Quarnholt
