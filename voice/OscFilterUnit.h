// An oscillator's filter pair: a left and a right filter, each picked from its own bank by a type
// value, both fed the same signal on every sample, their outputs cross-faded by a smoothed
// balance (0 all left, 1 all right).
#pragma once

#include "effects/AudioProcessingUnit.h"
#include "platform/dsp/SimdLanes.h"
#include "voice/BiquadTweakedButterworthHP.h"
#include "voice/BiquadTweakedButterworthLP.h"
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
  friend class OscFilterLanes;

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

// The filter pairs of several oscillators (of one voice, or of voices side by side) run together:
// their Paul-Kellett filters two to an SSE2 register (four with AVX2), and their Butterworth
// biquads likewise, a few
// registers per loop, so the serial recursions of independent filters overlap instead of waiting
// on each other. Each lane does the operations of its filter's Process in the same order, so the
// numbers are the same as sample by sample.
class OscFilterLanes {
 public:
  static constexpr int kMaxUnits = 12;
  static constexpr int kMaxFrames = 128;

  // One filter's place in the lanes.
  struct Lane {
    IQhFilter* filter;
    bool highPass;  // Butterworth lanes: the high-pass (else the low-pass)
    const double* in;
    const double* cutoff;
    bool cutoffConstant;  // every cutoff[i] is cutoff[0]
    bool noZeros;         // no in[i] is exactly 0
    double resonance;
    double* out;
    bool steady;  // Run's finding: cutoff and resonance are those the filter last made gains for
  };

  OscFilterLanes();

  void Clear() { m_paulKellettCount = m_butterworthCount = 0; }
  // The unit's left and right filter are fed in[i] with cutoff[i] and the resonance; their outputs
  // go to left[i] and right[i] when Run runs. cutoffConstant: the caller knows every cutoff[i] is
  // cutoff[0]; noZeros: it knows no in[i] is exactly 0 (else the lanes look). False, with nothing
  // added, when kMaxUnits are in.
  bool Add(OscFilterUnit& unit, const double* in, const double* cutoff, bool cutoffConstant,
           double resonance, double* left, double* right, bool noZeros = false);
  // Every added filter through `frames` (at most kMaxFrames) samples.
  void Run(int frames);

 private:
  static constexpr int kMaxLanes = 2 * kMaxUnits;
  static constexpr int kMaxSpares = 3;  // lanes that fill a last register of four

  void AddLane(OscFilterBank& bank, OscFilterBank::Member member, const Lane& lane);
  // The lanes in registers of W (two or four doubles), V registers per loop; a last register
  // not filled is filled with a spare filter fed zeros. Where a lane's cutoff or resonance moves
  // in the run, every lane of its loop makes its coefficients on every sample (the same numbers
  // the filter keeps when they do not).
  void RunPaulKellett(int frames);
  void RunButterworth(int frames);
  // kPlain: every lane a low-pass fed no exact 0, so no lane needs the silent-input rule.
  template <class W, int V, bool kMoving, bool kPlain>
  static void PaulKellettLanes(const Lane* lanes, int frames);
  template <class W, int V, bool kMoving>
  static void ButterworthLanes(const Lane* lanes, int frames);
  // One loop of `lanes` lanes (1, 2 or 3 registers of W).
  template <class W>
  static void PaulKellettLoop(const Lane* l, int lanes, int frames, bool still, bool plain);
  template <class W>
  static void ButterworthLoop(const Lane* l, int lanes, int frames, bool still);
  // The loops four doubles to a register, compiled for AVX2 (not on Windows).
  static void PaulKellettLoopAvx2(const Lane* l, int lanes, int frames, bool still, bool plain);
  static void ButterworthLoopAvx2(const Lane* l, int lanes, int frames, bool still);

  Lane m_paulKellett[kMaxLanes + kMaxSpares];
  Lane m_butterworth[kMaxLanes + kMaxSpares];
  int m_paulKellettCount = 0;
  int m_butterworthCount = 0;
  // Lanes that fill a register: fed zeros, so their state never moves from 0.
  QhFilterPaulKellett m_spareLowPass;
  BiquadTweakedButterworthLP<double> m_spareBiquad;
  double m_zeros[kMaxFrames] = {};
  double m_sink[kMaxFrames] = {};
};

}  // namespace Quarnholt
