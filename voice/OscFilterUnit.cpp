/*
 * Implements the filter pair's bank lookups, setup and block cross-fade. Each side owns a bank of
 * four filters, and a type value picks one member per side. Blend reproduces, over a whole block,
 * the one-pole balance glide that Process applies sample by sample.
 */
#include "voice/OscFilterUnit.h"

#include <cmath>
#include <initializer_list>

namespace Quarnholt {

// Any member value not listed here falls to the Paul-Kellett low-pass, matching the default of
// Process's switch.
IQhFilter& OscFilterBank::Filter(Member member) {
  switch (member) {
    case kPaulKellettHighPass:
      return paulKellettHighPass;
    case kButterworthHighPass:
      return butterworthHighPass;
    case kButterworthLowPass:
      return butterworthLowPass;
    default:
      return paulKellettLowPass;
  }
}

void OscFilterBank::SetSampleRate(double hz) {
  paulKellettLowPass.SetSampleRate(hz);
  paulKellettHighPass.SetSampleRate(hz);
  butterworthHighPass.SetSampleRate(hz);
  butterworthLowPass.SetSampleRate(hz);
}

void OscFilterBank::Reset() {
  paulKellettLowPass.Reset();
  paulKellettHighPass.Reset();
  butterworthHighPass.Reset();
  butterworthLowPass.Reset();
}

OscFilterUnit::OscFilterUnit() { Init(); }

OscFilterUnit::~OscFilterUnit() = default;

void OscFilterUnit::Init() {
  // Both banks get their Paul-Kellett modes, so either side picks a correctly configured filter.
  for (OscFilterBank* bank : {&m_bankA, &m_bankB}) {
    bank->paulKellettLowPass.SetMode(QhFilterPaulKellett::kLowPass);
    bank->paulKellettHighPass.SetMode(QhFilterPaulKellett::kHighPass);
  }
  m_left = OscFilterBank::kPaulKellettLowPass;
  m_rightTypeValue = 0.75;
  m_right = OscFilterBank::kButterworthHighPass;
  m_leftTypeValue = 0.0;
}

OscFilterBank::Member OscFilterUnit::MemberForType(double v) {
  // Example: v = 0.6 gives floor(2.9) = 2, a Paul-Kellett high-pass. v = 0.75 gives floor(3.5) =
  // 3, a Butterworth high-pass. NaN fails every test, so it picks the low-pass.
  const double t = std::floor(4.0 * v + 0.5);
  if (t == 1.0 || t == 2.0) return OscFilterBank::kPaulKellettHighPass;
  if (t == 3.0) return OscFilterBank::kButterworthHighPass;
  if (t == 4.0) return OscFilterBank::kButterworthLowPass;
  return OscFilterBank::kPaulKellettLowPass;
}

void OscFilterUnit::SetTypeLeft(double v) {
  m_leftTypeValue = v;
  m_left = MemberForType(v);
}

void OscFilterUnit::SetTypeRight(double v) {
  m_rightTypeValue = v;
  m_right = MemberForType(v);
}

void OscFilterUnit::SetSampleRate(double hz) {
  AudioProcessingUnit::SetSampleRate(hz);
  m_bankA.SetSampleRate(hz);
  m_bankB.SetSampleRate(hz);
  // Clears state built at the old rate.
  ResetFilters();
}

void OscFilterUnit::ResetFilters() {
  m_bankA.Reset();
  m_bankB.Reset();
}

void OscFilterUnit::Blend(const double* left, const double* right, double* out, int frames) {
  const double a = m_balanceSmoothA;
  const double b = m_balanceSmoothB;
  const double target = m_balanceTarget;
  double s = m_balanceState;
  // One step that leaves s unchanged means every later step leaves it unchanged too. The block can
  // therefore use a constant s, and m_balanceState needs no store.
  if (a * s + b * target == s) {
    // The glide has settled: every sample's balance is this one.
    SimdLanes::ForFrames(frames, [&](int i, auto type) {
      using T = decltype(type);
      const T balance = SimdLanes::Splat<T>(s);
      SimdLanes::Store(out + i, (1.0 - balance) * SimdLanes::Load<T>(left + i) + balance * SimdLanes::Load<T>(right + i));
    });
    return;
  }
  for (int i = 0; i < frames; ++i) {
    // Steps before mixing, as Process does. From s = 0 and target 1, the first sample mixes with
    // 0.01.
    s = a * s + b * target;
    out[i] = (1.0 - s) * left[i] + s * right[i];
  }
  m_balanceState = s;
}

}  // namespace Quarnholt
