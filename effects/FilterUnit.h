// The global dual filter at the head of the effect chain (and a second one for the sub layer):
// the block is driven through an input saturator, then filtered by two filters in parallel
// (filter 1: four RBJ designs, filter 2: four Chebyshev and two Butterworth designs), and the
// two results are cross-faded by a smoothed balance. Cutoff, resonance and type changes glide
// over the chosen transition length inside the smoothed designs.
//
// All ten designs are built once by InitFilters; a type change only switches which design is
// current, so nothing allocates on a parameter change. A design made current again keeps its
// memory and glides from its old settings to the current cutoff and resonance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/SharedValue.h"
#include "base/StereoBuffer.h"
#include "effects/AudioProcessingUnit.h"
#include "effects/Saturator.h"
#include "platform/dsp/OnePole.h"

namespace Dsp {
class Filter;
}

namespace Quarnholt {

class DistortionDataProvider;

// Filter 1 types: 0 RBJ low-pass, 1 RBJ high-pass, 2 RBJ band-pass 1, 3 RBJ band-stop.
inline constexpr int kFilter1TypeCount = 4;
// Filter 2 types: 0 Chebyshev high-pass 12 dB, 1 high-pass 24 dB, 2 low-pass 12 dB,
// 3 low-pass 24 dB, 4 Butterworth band-pass 12 dB, 5 Butterworth band-stop 12 dB.
inline constexpr int kFilter2TypeCount = 6;

// Menu names ("RBJ-LP", "CH-HP12", ...) and preset-text names ("RBJ LowPass", ...); a type
// outside the table is clamped into it.
const char* Filter1TypeShortName(int type);
const char* Filter1TypeLongName(int type);
const char* Filter2TypeShortName(int type);
const char* Filter2TypeLongName(int type);

// The type a preset text names: whole-string, case-sensitive; besides the long names a few
// shorter spellings are accepted. Unknown text gives 0. Filter 2's menu names are not among the
// accepted spellings (a preset naming "CH-LP24" reads back as type 0).
int Filter1TypeFromName(const std::string& name);
int Filter2TypeFromName(const std::string& name);

// Sets a design's frequency parameter (id 1) from a 0..1 control value through the design's own
// control-to-native mapping and re-designs it (a smoothed design glides there). Nothing for a
// null design or one without a frequency parameter.
void SetDesignCutoff(Dsp::Filter* design, double v);
// As SetDesignCutoff, for the first of Q (id 2), bandwidth in octaves (3), bandwidth in Hz (4)
// and ripple in dB (8) that the design has.
void SetDesignResonance(Dsp::Filter* design, double v);

class FilterUnit : public AudioProcessingUnit {
 public:
  static constexpr int kDesignCount = kFilter1TypeCount + kFilter2TypeCount;
  static constexpr int kInitialScratchFrames = 1024;
  static constexpr int kTransitionSamples = 512;      // Medium and Fast
  static constexpr int kSlowTransitionSamples = 2048;  // Slow
  static constexpr double kDriveThreshold = 0.25;  // input saturator's cross-fade
  static constexpr double kDriveScale = 4.0;

  enum TransitionSpeed : std::int32_t { kSlow = 0, kMedium = 1, kFast = 2 };

  FilterUnit();
  ~FilterUnit() override;
  FilterUnit(const FilterUnit&) = delete;
  FilterUnit& operator=(const FilterUnit&) = delete;

  // Once, after the bank is built: loads the input saturator's curve, builds the ten designs
  // (library defaults, the unit's sample rate, the Chebyshev and Butterworth orders) and makes
  // the stored types current with the current cutoff, resonance and transition length. A design
  // that cannot be allocated stays missing, and the unit then passes its input through.
  void InitFilters(const DistortionDataProvider& bank);

  // Stores the rate and gives it to all ten designs. A rate that is not positive is ignored.
  void SetSampleRate(double hz) override;
  // Grows both scratch pairs and the input saturator's to frames (never shrinks; contents lost)
  // and clears the saturator's. False when an allocation failed; the old buffers then stay, and
  // Process works through longer blocks in pieces of what it has.
  bool SetBlockSize(int frames);
  // Clears the memory of all ten designs and lands their running transitions (parameters kept).
  void ResetFilters();

  // "Filter 1 Type": type floor(3 clamp(v, 0, 1) + 0.5).
  void SetFilter1Type(double v);
  // "Filter 2 Type": type floor(5 clamp(v, 0, 1) + 0.5).
  void SetFilter2Type(double v);
  // "Filter Cutoff Frequency", 0..1: stored and given to both current designs.
  void SetCutoff(double v);
  // "Filter Resonance/Band-Width", 0..1: stored and given to both current designs.
  void SetResonance(double v);
  // "Filter 1/2 Balance": 0 filter 1 only, 1 filter 2 only; the target of the balance smoother.
  void SetBalance(double v) { m_balanceTarget = v; }
  // "Filter Transition Speed": k = floor(2 clamp(v, 0, 1) + 0.5); 2048 samples for Slow, 512
  // for Medium and for Fast, given to both current designs.
  void SetTransitionSpeed(double v);
  // "Filter Input Drive", raw: the input saturator's amount.
  void SetInputDrive(double v) { m_inputSaturator.SetAmount(v); }

  // In place over the first frames of both channels. While the unit fades out, the output
  // moves towards the driven input.
  void Process(StereoBuffer& io, int frames);

  double Cutoff() const { return m_cutoff; }
  double Resonance() const { return m_resonance; }
  double BalanceTarget() const { return m_balanceTarget; }
  double BalanceState() const { return m_balanceState; }
  // Read by the editor's filter-type menus without the lock.
  std::int32_t Filter1Type() const { return LoadShared(m_filter1Type); }
  std::int32_t Filter2Type() const { return LoadShared(m_filter2Type); }
  std::int32_t GetTransitionSpeed() const { return m_transitionSpeed; }
  std::int32_t TransitionLength() const { return m_transitionLength; }  // samples

  // The designs in use (null before InitFilters).
  Dsp::Filter* CurrentFilter1() { return m_filter1; }
  Dsp::Filter* CurrentFilter2() { return m_filter2; }
  const Dsp::Filter* CurrentFilter1() const { return m_filter1; }
  const Dsp::Filter* CurrentFilter2() const { return m_filter2; }
  // The design behind a type (clamped into the table), current or not.
  const Dsp::Filter* Filter1Design(int type) const;
  const Dsp::Filter* Filter2Design(int type) const;
  // The frequency stored in the current filter-1 design (Hz), which the cutoff caption shows;
  // 0.0 without a design.
  double Filter1CutoffHz() const;

  Saturator& InputSaturator() { return m_inputSaturator; }
  const Saturator& InputSaturator() const { return m_inputSaturator; }
  int ScratchFrames() const;  // frames each piece of Process can hold

 private:
  void SelectFilter1();
  void SelectFilter2();
  void ParameteriseCurrent(Dsp::Filter* design) const;
  void ProcessPiece(double* left, double* right, int frames);

  double m_cutoff = 1.0;         // normalised 0..1
  double m_resonance = 0.0;      // normalised 0..1
  double m_balanceTarget = 1.0;  // 0 filter 1 .. 1 filter 2
  std::int32_t m_filter1Type = 0;
  std::int32_t m_filter2Type = 0;
  double m_balanceA = kSmoothingPole;
  double m_balanceB = kSmoothingStep;
  double m_balanceState = 0.0;
  StereoBuffer m_scratch1;  // filter 1 path
  StereoBuffer m_scratch2;  // filter 2 path
  Dsp::Filter* m_filter1 = nullptr;
  Dsp::Filter* m_filter2 = nullptr;
  // Filter 1 types 0..3, then filter 2 types 0..5.
  std::unique_ptr<Dsp::Filter> m_designs[kDesignCount];
  std::int32_t m_transitionSpeed = kMedium;
  std::int32_t m_transitionLength = kTransitionSamples;  // samples
  Saturator m_inputSaturator;
};

}  // namespace Quarnholt
