// The filter pairs of several oscillators (of one voice, or of voices side by side) run together:
// their Paul-Kellett filters two to an SSE2 register (four with AVX2), and their Butterworth
// biquads likewise, a few registers per loop, so the serial recursions of independent filters
// overlap instead of waiting on each other. Each lane does the operations of its filter's Process
// in the same order, so the numbers are the same as sample by sample.
#pragma once

#include "voice/OscFilterUnit.h"

namespace Quarnholt {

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

  void AddLane(IQhFilter& filter, OscFilterBank::Member member, const Lane& lane);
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
