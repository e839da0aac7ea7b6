/*
 * Implements the dual filter. Name tables map types to menu and preset names and back, and control
 * values become clamped type numbers. InitFilters builds all ten designs into fixed slots, filter
 * 1's four first; SelectFilter1 and SelectFilter2 then point the two current filters at slots and
 * hand them the stored cutoff, resonance and transition length. Process drives the whole block
 * through the input saturator, then works in pieces no longer than the scratch pairs. Each piece
 * is filtered along both paths, mixed by the smoothed balance and blended with the driven input by
 * the unit's fade.
 */
#include "effects/FilterUnit.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/DistortionDataProvider.h"
#include "platform/dsp/Butterworth.h"
#include "platform/dsp/ChebyshevI.h"
#include "platform/dsp/RBJ.h"
#include "platform/dsp/SmoothedFilterDesign.h"

namespace Quarnholt {

namespace {

// One row per type: the short menu name, the long preset name, and up to three spellings that
// TypeFromName accepts.
struct TypeNames {
  const char* shortName;
  const char* longName;
  const char* readBack[3];  // accepted spellings, unused ones null
};

// The row index is the type number and matches the design slot order in InitFilters.
constexpr TypeNames kFilter1Names[kFilter1TypeCount] = {
    {"RBJ-LP", "RBJ LowPass", {"RBJ-LP", "RBJ LowPass", nullptr}},
    {"RBJ-HP", "RBJ HighPass", {"RBJ-HP", "RBJ HighPass", nullptr}},
    {"RBJ-BP1", "RBJ BandPass 1", {"RBJ-BP", "RBJ-BP1", "RBJ BandPass 1"}},
    {"RBJ-BS", "RBJ BandStop", {"RBJ-BS", "RBJ BandStop", nullptr}},
};

constexpr TypeNames kFilter2Names[kFilter2TypeCount] = {
    {"CH-HP12", "Chebyshev HighPass 12dB", {"HP 12dB", "Chebyshev HighPass 12dB", nullptr}},
    {"CH-HP24", "Chebyshev HighPass 24dB", {"HP 24dB", "Chebyshev HighPass 24dB", nullptr}},
    {"CH-LP12", "Chebyshev LowPass 12dB", {"LP 12dB", "Chebyshev LowPass 12dB", nullptr}},
    {"CH-LP24", "Chebyshev LowPass 24dB", {"LP 24dB", "Chebyshev LowPass 24dB", nullptr}},
    {"BW-BP12", "Butterworth BandPass 12dB", {"BP 12dB", "Butterworth BandPass 12dB", nullptr}},
    {"BW-BS12", "Butterworth BandStop 12dB", {"BS 12dB", "Butterworth BandStop 12dB", nullptr}},
};

// count must be at least 1, or the upper bound falls below 0.
int ClampType(int type, int count) { return std::clamp(type, 0, count - 1); }

// Spellings are tried in type order, so the first match wins. Text matching nothing selects type 0
// rather than failing.
int TypeFromName(const std::string& name, const TypeNames* table, int count) {
  for (int type = 0; type < count; ++type)
    for (const char* spelling : table[type].readBack)
      if (spelling != nullptr && name == spelling) return type;
  return 0;
}

// floor(v (count - 1) + 0.5) with v clamped to 0..1 (NaN as 0), so every value names a type.
int TypeFromControl(double v, int count) {
  // A NaN fails v > 0.0 and becomes 0. Examples: v 0.5 with count 4 gives floor(2.0) = 2, and with
  // count 6 gives floor(3.0) = 3.
  const double x = v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
  return ClampType(static_cast<int>(std::floor(x * (count - 1) + 0.5)), count);
}

// Stores the native value of control v in the parameter with that id and re-designs; false
// when the design has no such parameter.
bool SetByControl(Dsp::Filter& design, int id, double v) {
  // Starts from the design's own current parameters, so every other value is kept.
  const int index = design.FindParamIndex(id);
  if (index < 0) return false;
  Dsp::Params values = design.GetParams();
  values[index] = design.DescribeParam(index).ControlToNative(v);
  design.ApplyParamValues(values);
  return true;
}

template <class DesignT>
std::unique_ptr<Dsp::Filter> MakeDesign() {
  using Smoothed = Dsp::SmoothedFilterDesign<DesignT, 2, Dsp::DirectFormII>;
  // With nothrow, a failed allocation yields an empty pointer instead of throwing. InitFilters and
  // ResetFilters skip such slots, and Process passes the signal through while a current filter is
  // null.
  return std::unique_ptr<Dsp::Filter>(new (std::nothrow)
                                          Smoothed(FilterUnit::kTransitionSamples));
}

// Every design is made by MakeDesign, so each is a stereo smoothed design on Direct Form II.
using StereoDesign = Dsp::SmoothedFilterChannels<2, Dsp::DirectFormII>;

// The cast is unchecked; it holds only because every slot is filled by MakeDesign.
StereoDesign* AsStereo(Dsp::Filter* design) { return static_cast<StereoDesign*>(design); }

// Design slots: filter 1 types first, then filter 2 types.
constexpr int kFilter2Base = kFilter1TypeCount;

}  // namespace

// Out-of-range types are clamped, so a name is always returned.
const char* Filter1TypeShortName(int type) {
  return kFilter1Names[ClampType(type, kFilter1TypeCount)].shortName;
}

const char* Filter1TypeLongName(int type) {
  return kFilter1Names[ClampType(type, kFilter1TypeCount)].longName;
}

const char* Filter2TypeShortName(int type) {
  return kFilter2Names[ClampType(type, kFilter2TypeCount)].shortName;
}

const char* Filter2TypeLongName(int type) {
  return kFilter2Names[ClampType(type, kFilter2TypeCount)].longName;
}

int Filter1TypeFromName(const std::string& name) {
  return TypeFromName(name, kFilter1Names, kFilter1TypeCount);
}

int Filter2TypeFromName(const std::string& name) {
  return TypeFromName(name, kFilter2Names, kFilter2TypeCount);
}

void SetDesignCutoff(Dsp::Filter* design, double v) {
  if (design == nullptr) return;
  SetByControl(*design, Dsp::kIdFrequency, v);
}

void SetDesignResonance(Dsp::Filter* design, double v) {
  if (design == nullptr) return;
  // Sets only the first listed parameter the design has; a design with none of them keeps its
  // settings.
  for (int id : {Dsp::kIdQ, Dsp::kIdBandwidth, Dsp::kIdBandwidthHz, Dsp::kIdRippleDb})
    if (SetByControl(*design, id, v)) return;
}

// The scratch pairs are grown here so Process can run before any SetBlockSize call.
FilterUnit::FilterUnit() : m_inputSaturator(Saturator::kInputCurve) {
  m_scratch1.Grow(kInitialScratchFrames);
  m_scratch2.Grow(kInitialScratchFrames);
}

FilterUnit::~FilterUnit() = default;

void FilterUnit::InitFilters(const DistortionDataProvider& bank) {
  m_inputSaturator.LoadCurve(bank);
  m_inputSaturator.SetThreshold(kDriveThreshold);
  m_inputSaturator.SetScale(kDriveScale);
  // Puts the balance smoother's pole and step back to the unit's constants.
  m_balanceA = kSmoothingPole;
  m_balanceB = kSmoothingStep;

  m_designs[0] = MakeDesign<Dsp::RBJ::Design::LowPass>();
  m_designs[1] = MakeDesign<Dsp::RBJ::Design::HighPass>();
  m_designs[2] = MakeDesign<Dsp::RBJ::Design::BandPass1>();
  m_designs[3] = MakeDesign<Dsp::RBJ::Design::BandStop>();
  // The 12 dB and 24 dB variants share a design type; they differ only by the order assigned
  // below.
  m_designs[kFilter2Base + 0] = MakeDesign<Dsp::ChebyshevI::Design::HighPass<4>>();
  m_designs[kFilter2Base + 1] = MakeDesign<Dsp::ChebyshevI::Design::HighPass<4>>();
  m_designs[kFilter2Base + 2] = MakeDesign<Dsp::ChebyshevI::Design::LowPass<4>>();
  m_designs[kFilter2Base + 3] = MakeDesign<Dsp::ChebyshevI::Design::LowPass<4>>();
  m_designs[kFilter2Base + 4] = MakeDesign<Dsp::Butterworth::Design::BandPass<2>>();
  m_designs[kFilter2Base + 5] = MakeDesign<Dsp::Butterworth::Design::BandStop<2>>();

  for (auto& design : m_designs) {
    if (!design) continue;
    // Zero-initialised, so slots past ParamCount stay 0.
    Dsp::Params values{};
    for (int i = 0; i < design->ParamCount(); ++i)
      values[i] = design->DescribeParam(i).DefaultValue();
    // The unit's own rate, in case it was set before the designs existed.
    const int rateIndex = design->FindParamIndex(Dsp::kIdSampleRate);
    // Uses the rate SetSampleRate stored, even if it was set before the designs existed.
    if (rateIndex >= 0) values[rateIndex] = m_sampleRateHz;
    design->ApplyParamValues(values);
  }

  // The 12 dB types take order 2 and the 24 dB types order 4, in filter 2 type order.
  const double orders[kFilter2TypeCount] = {2.0, 4.0, 2.0, 4.0, 2.0, 2.0};
  for (int type = 0; type < kFilter2TypeCount; ++type)
    if (auto& design = m_designs[kFilter2Base + type])
      design->AssignById(Dsp::kIdOrder, orders[type]);

  // Applies types, cutoff, resonance and transition length stored before InitFilters, so those
  // setters may be called first.
  SelectFilter1();
  SelectFilter2();
}

void FilterUnit::SetSampleRate(double hz) {
  if (!(hz > 0.0)) return;
  AudioProcessingUnit::SetSampleRate(hz);
  // Missing designs are skipped, so a failed allocation does not stop the others getting the rate.
  for (auto& design : m_designs)
    if (design) design->AssignById(Dsp::kIdSampleRate, hz);
}

bool FilterUnit::SetBlockSize(int frames) {
  // Each buffer is grown before combining, so one failure does not skip the others.
  const bool grown1 = m_scratch1.Grow(frames);
  const bool grown2 = m_scratch2.Grow(frames);
  const bool grown3 = m_inputSaturator.GrowScratch(frames);
  return grown1 && grown2 && grown3;
}

void FilterUnit::ResetFilters() {
  for (auto& design : m_designs) {
    if (!design) continue;
    design->ClearHistory();
    design->FinishTransition();
  }
}

void FilterUnit::SetFilter1Type(double v) {
  // Stored through StoreShared because the editor's menus read it without the lock.
  StoreShared<std::int32_t>(m_filter1Type, TypeFromControl(v, kFilter1TypeCount));
  SelectFilter1();
}

void FilterUnit::SetFilter2Type(double v) {
  StoreShared<std::int32_t>(m_filter2Type, TypeFromControl(v, kFilter2TypeCount));
  SelectFilter2();
}

void FilterUnit::SelectFilter1() {
  // The clamp keeps the slot index inside filter 1's range; the pointer may still be null if that
  // design failed to allocate.
  m_filter1 = m_designs[ClampType(m_filter1Type, kFilter1TypeCount)].get();
  ParameteriseCurrent(m_filter1);
}

void FilterUnit::SelectFilter2() {
  // Filter 2's slots start after filter 1's four.
  m_filter2 = m_designs[kFilter2Base + ClampType(m_filter2Type, kFilter2TypeCount)].get();
  ParameteriseCurrent(m_filter2);
}

void FilterUnit::ParameteriseCurrent(Dsp::Filter* design) const {
  SetDesignResonance(design, m_resonance);
  SetDesignCutoff(design, m_cutoff);
  if (design != nullptr) design->SetTransitionLength(m_transitionLength);
}

void FilterUnit::SetCutoff(double v) {
  m_cutoff = v;
  SetDesignCutoff(m_filter1, v);
  SetDesignCutoff(m_filter2, v);
}

void FilterUnit::SetResonance(double v) {
  m_resonance = v;
  SetDesignResonance(m_filter1, v);
  SetDesignResonance(m_filter2, v);
}

void FilterUnit::SetTransitionSpeed(double v) {
  // Maps v to 0..2. For example, v 0.3 gives floor(0.6 + 0.5) = 1, Medium.
  m_transitionSpeed = TypeFromControl(v, 3);
  // Fast keeps Medium's length.
  m_transitionLength = m_transitionSpeed == kSlow ? kSlowTransitionSamples : kTransitionSamples;
  // Only the current designs get the length now; a design made current later gets it through
  // ParameteriseCurrent.
  if (m_filter1 != nullptr) m_filter1->SetTransitionLength(m_transitionLength);
  if (m_filter2 != nullptr) m_filter2->SetTransitionLength(m_transitionLength);
}

const Dsp::Filter* FilterUnit::Filter1Design(int type) const {
  return m_designs[ClampType(type, kFilter1TypeCount)].get();
}

const Dsp::Filter* FilterUnit::Filter2Design(int type) const {
  return m_designs[kFilter2Base + ClampType(type, kFilter2TypeCount)].get();
}

double FilterUnit::Filter1CutoffHz() const {
  if (m_filter1 == nullptr) return 0.0;
  const int index = m_filter1->FindParamIndex(Dsp::kIdFrequency);
  // The native value, in Hz, not the 0..1 control value.
  return index < 0 ? 0.0 : m_filter1->GetParam(index);
}

int FilterUnit::ScratchFrames() const { return std::min(m_scratch1.size, m_scratch2.size); }

void FilterUnit::Process(StereoBuffer& io, int frames) {
  if (IsSkipped()) return;
  const int piece = ScratchFrames();
  if (m_filter1 == nullptr || m_filter2 == nullptr || piece <= 0) {
    // Nothing to filter with: the signal passes, but a fade begun meanwhile still ends on time.
    AdvanceFade(frames);
    return;
  }
  // The saturator works through any block length itself; the filters follow piece by piece.
  m_inputSaturator.Process(io, frames);
  ForEachPiece(io.left, io.right, frames, piece,
               [this](double* l, double* r, int n) { ProcessPiece(l, r, n); });
}

void FilterUnit::ProcessPiece(double* left, double* right, int frames) {
  // Both paths get their own copy; left and right keep the driven input for Blend.
  std::copy(left, left + frames, m_scratch1.left);
  std::copy(right, right + frames, m_scratch1.right);
  std::copy(left, left + frames, m_scratch2.left);
  std::copy(right, right + frames, m_scratch2.right);
  double* const path1[2] = {m_scratch1.left, m_scratch1.right};
  double* const path2[2] = {m_scratch2.left, m_scratch2.right};
  // The two paths are independent: their sections run side by side.
  Dsp::FilterTogether<Dsp::DirectFormII>({{AsStereo(m_filter1), path1}, {AsStereo(m_filter2), path2}},
                                         frames);

  const double a = m_balanceA;
  const double bWeight = m_balanceB;
  const double target = m_balanceTarget;
  // b is carried across frames locally and written back after the piece.
  double b = m_balanceState;
  // A settled balance holds for the block: no per-frame chain.
  const bool settled = StaysPut(a * b + bWeight * target, b);
  ForEachFrameFaded(frames, [&](int i, double mix) {
    // One-pole step of b towards the target.
    if (!settled) b = a * b + bWeight * target;
    // Example: with b 0.25, each output is 0.75 of filter 1 plus 0.25 of filter 2.
    const double yL = (1.0 - b) * path1[0][i] + b * path2[0][i];
    const double yR = (1.0 - b) * path1[1][i] + b * path2[1][i];
    left[i] = Blend(left[i], yL, mix);
    right[i] = Blend(right[i], yR, mix);
  });
  // Kept for the next piece or block, so the balance glide continues across piece boundaries.
  m_balanceState = b;
}

}  // namespace Quarnholt
