// An oscillator's filter pair: a left and a right filter, each picked from its own bank by a type
// value, both fed the same signal on every sample, their outputs cross-faded by a smoothed
// balance (0 all left, 1 all right).
#pragma once

#include "effects/AudioProcessingUnit.h"
#include "platform/dsp/SimdLanes.h"
#include "voice/BiquadTweakedButterworth.h"
#include "voice/IQhFilter.h"
#include "voice/QhFilterPaulKellett.h"

namespace Quarnholt {

// One side's choice of filters. Process switches on the member so the per-sample call is direct.
struct OscFilterBank {
  enum Member : int {
    kPaulKellettLowPass = 0,
    kPaulKellettHighPass = 1,
    kButterworthHighPass = 2,
    kButterworthLowPass = 3,
  };

  QhFilterPaulKellett paulKellettLowPass;
  QhFilterPaulKellett paulKellettHighPass;
  BiquadTweakedButterworthHP<double> butterworthHighPass;
  BiquadTweakedButterworthLP<double> butterworthLowPass;

  double Process(Member member, double in, double cutoff, double resonance) {
    switch (member) {
      case kPaulKellettHighPass:
        return paulKellettHighPass.Process(in, cutoff, resonance);
      case kButterworthHighPass:
        return butterworthHighPass.Process(in, cutoff, resonance);
      case kButterworthLowPass:
        return butterworthLowPass.Process(in, cutoff, resonance);
      default:
        return paulKellettLowPass.Process(in, cutoff, resonance);
    }
  }

  IQhFilter& Filter(Member member);
  void SetSampleRate(double hz);
  void Reset();
};

class OscFilterUnit final : public AudioProcessingUnit {
 public:
  OscFilterUnit();
  ~OscFilterUnit() override;

  // Passes the rate to every filter and clears them.
  void SetSampleRate(double hz) override;

  // Paul-Kellett modes, left = Paul-Kellett low-pass (type 0), right = Butterworth high-pass
  // (type 0.75). The balance is left as it is.
  void Init();

  // Type value v selects floor(4v + 0.5): 0 Paul-Kellett low-pass, 1 and 2 Paul-Kellett
  // high-pass, 3 Butterworth high-pass, 4 Butterworth low-pass, anything else the low-pass. The
  // switch is immediate and keeps the filters' state.
  void SetTypeLeft(double v);
  void SetTypeRight(double v);

  // Balance the cross-fade glides to, 0..1.
  void SetBalanceTarget(double balance) { m_balanceTarget = balance; }

  // Clears all eight filters (note on, sample-rate change).
  void ResetFilters();

  double Process(double in, double cutoff, double resonance);

  // The bank member a type value selects.
  static OscFilterBank::Member MemberForType(double v);

  double LeftTypeValue() const { return m_leftTypeValue; }
  double RightTypeValue() const { return m_rightTypeValue; }
  double BalanceTarget() const { return m_balanceTarget; }
  double BalanceState() const { return m_balanceState; }
  // A step of the balance glide leaves it where it is.
  bool BalanceSettled() const {
    return m_balanceSmoothA * m_balanceState + m_balanceSmoothB * m_balanceTarget == m_balanceState;
  }
  // The balance glide and cross-fade of Process over `frames` samples of the two filters' outputs
  // (left[i], right[i]): the same numbers as Process gives.
  void Blend(const double* left, const double* right, double* out, int frames);

  OscFilterBank::Member LeftMember() const { return m_left; }
  OscFilterBank::Member RightMember() const { return m_right; }
  IQhFilter& LeftFilter() { return m_bankA.Filter(m_left); }
  IQhFilter& RightFilter() { return m_bankB.Filter(m_right); }

 private:
  double m_leftTypeValue = 0.0;
  double m_rightTypeValue = 0.75;
  double m_balanceTarget = 1.0;  // 0 left .. 1 right
  double m_balanceSmoothA = 0.99;
  double m_balanceSmoothB = 1.0 - 0.99;
  double m_balanceState = 0.0;
  OscFilterBank m_bankA;  // left side
  OscFilterBank m_bankB;  // right side
  OscFilterBank::Member m_left = OscFilterBank::kPaulKellettLowPass;
  OscFilterBank::Member m_right = OscFilterBank::kButterworthHighPass;
};

inline double OscFilterUnit::Process(double in, double cutoff, double resonance) {
  const double l = m_bankA.Process(m_left, in, cutoff, resonance);
  const double r = m_bankB.Process(m_right, in, cutoff, resonance);
  m_balanceState = m_balanceSmoothA * m_balanceState + m_balanceSmoothB * m_balanceTarget;
  return (1.0 - m_balanceState) * l + m_balanceState * r;
}

}  // namespace Quarnholt
