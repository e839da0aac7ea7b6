/*
 * Copies each block, or each piece of it no longer than the scratch pair, into scratch, filters
 * that copy with the low-pass and high-pass designs, then blends it back into the block by the
 * unit's mix or running fade. SetValue turns the one knob into two frequency controls, and
 * SetSampleRate recomputes the cutoffs because their clamp depends on the rate. The filter memory
 * and the scratch pair persist between calls. ProcessSideBySide runs two units' four filter
 * sections in one loop when both can take the whole block.
 */
#include "effects/DumpExpand.h"

#include <algorithm>
#include <cstring>

#include "platform/dsp/SimdLanes.h"

namespace Quarnholt {

namespace {

// For example 1.7 gives 1 and -0.2 gives 0.
double Unit(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }  // NaN as 0

using namespace SimdLanes;

// Blend's operations on V lanes of consecutive samples, the last few one by one.
template <class V>
KV_LANES void BlendLanes(double* io, const double* processed, double mix, int frames) {
  constexpr int lanes = kLanes<V>;
  const V keep = Splat<V>(1.0 - mix);
  const V take = Splat<V>(mix);
  int i = 0;
  // With V4 and 10 frames, 8 frames go through the lanes and the last 2 through the scalar loop,
  // which uses the same formula.
  for (; i + lanes <= frames; i += lanes)
    Store(io + i, keep * Load<V>(io + i) + take * Load<V>(processed + i));
  for (; i < frames; ++i) io[i] = (1.0 - mix) * io[i] + mix * processed[i];
}

void BlendPlain(double* io, const double* processed, double mix, int frames) {
  BlendLanes<V2>(io, processed, mix, frames);
}

#if KV_HAS_AVX2
KV_AVX2 void BlendAvx2(double* io, const double* processed, double mix, int frames) {
  BlendLanes<V4>(io, processed, mix, frames);
}
#endif

}  // namespace

// InitFilters must run first: SetValue looks up the frequency parameter index and writes into the
// loaded parameter arrays.
DumpExpand::DumpExpand() {
  InitFilters();
  m_scratch.Grow(kInitialScratchFrames);
  SetValue(0.5);
}

DumpExpand::~DumpExpand() = default;

void DumpExpand::InitFilters() {
  m_lowPass.LoadDefaults(m_lowPassParams);
  m_highPass.LoadDefaults(m_highPassParams);
  m_lowPass.SetById(m_lowPassParams, Dsp::kIdOrder, 2.0);
  m_highPass.SetById(m_highPassParams, Dsp::kIdOrder, 2.0);
  m_lowPass.SetById(m_lowPassParams, Dsp::kIdFrequency, kLowPassStartHz);
  m_highPass.SetById(m_highPassParams, Dsp::kIdFrequency, kHighPassStartHz);
  m_lowPass.ApplyParamValues(m_lowPassParams);
  m_highPass.ApplyParamValues(m_highPassParams);
  ResetFilters();
}

void DumpExpand::SetSampleRate(double hz) {
  if (!(hz > 0.0)) return;
  AudioProcessingUnit::SetSampleRate(hz);
  // Index 0 of each parameter array takes the rate.
  m_lowPassParams[0] = hz;
  m_highPassParams[0] = hz;
  // The cutoff limits depend on the rate: the cutoffs are worked out again for the new one.
  SetValue(m_value);
}

bool DumpExpand::SetBlockSize(int frames) { return m_scratch.Grow(frames); }

void DumpExpand::ResetFilters() {
  for (Dsp::Filter* f : {static_cast<Dsp::Filter*>(&m_lowPass), static_cast<Dsp::Filter*>(&m_highPass)}) {
    f->ClearHistory();
    f->FinishTransition();
  }
}

// v = 0.25 gives low-pass control 0.5 and high-pass control 0; v = 0.75 gives low-pass control 1
// and high-pass control 0.5.
void DumpExpand::SetValue(double v) {
  m_value = Unit(v);
  const double lowPassControl = Unit(2.0 * m_value);
  const double highPassControl = Unit(2.0 * (m_value - 0.5));
  SetFrequency(m_highPass, m_highPassParams, highPassControl);
  SetFrequency(m_lowPass, m_lowPassParams, lowPassControl);
}

void DumpExpand::SetFrequency(Dsp::Filter& design, Dsp::Params& values, double control) {
  const int index = design.FindParamIndex(Dsp::kIdFrequency);
  if (index < 0) return;
  double hz = design.DescribeParam(index).ControlToNative(control);
  // Above 44100 Hz the mapped cutoff is used without the 20 to 21000 Hz clamp.
  if (m_sampleRateHz <= kLimitedRateHz) hz = std::clamp(hz, kMinHz, kMaxHz);
  values[index] = hz;
  design.ApplyParamValues(values);
}

double DumpExpand::LowPassHz() const {
  const int index = m_lowPass.FindParamIndex(Dsp::kIdFrequency);
  return index < 0 ? 0.0 : m_lowPassParams[index];
}

double DumpExpand::HighPassHz() const {
  const int index = m_highPass.FindParamIndex(Dsp::kIdFrequency);
  return index < 0 ? 0.0 : m_highPassParams[index];
}

void DumpExpand::Process(StereoBuffer& io, int frames) {
  if (IsSkipped()) return;
  const int piece = m_scratch.size;
  // Without scratch there is nothing to filter into, so the block stays as it is and only the fade
  // moves on.
  if (piece <= 0) {
    AdvanceFade(frames);
    return;
  }
  ForEachPiece(io.left, io.right, frames, piece,
               [this](double* l, double* r, int n) { ProcessPiece(l, r, n); });
}

void DumpExpand::ProcessPiece(double* left, double* right, int frames) {
  std::copy(left, left + frames, m_scratch.left);
  std::copy(right, right + frames, m_scratch.right);
  // Both designs get the same channel pair, so each works on the one scratch copy and the dry
  // block stays intact for blending.
  double* const path[2] = {m_scratch.left, m_scratch.right};
  Dsp::FilterTogether<Dsp::DirectFormI>({{&m_lowPass, path}, {&m_highPass, path}}, frames);
  BlendScratch(left, right, frames);
}

void DumpExpand::BlendBlock(double* io, const double* processed, double mix, int frames) {
  KV_SIMD_LANES(BlendPlain, BlendAvx2)(io, processed, mix, frames);
}

void DumpExpand::BlendScratch(double* left, double* right, int frames) {
  const double* wetL = m_scratch.left;
  const double* wetR = m_scratch.right;
  // With no fade running, the mix is the same for every frame, so the blend can run in SIMD lanes.
  if (!IsFading()) {
    BlendBlock(left, wetL, m_mix, frames);
    BlendBlock(right, wetR, m_mix, frames);
    return;
  }
  ForEachFrameFaded(frames, [&](int i, double mix) {
    left[i] = Blend(left[i], wetL[i], mix);
    right[i] = Blend(right[i], wetR[i], mix);
  });
}

void DumpExpand::ProcessSideBySide(DumpExpand& a, StereoBuffer& ioA, DumpExpand& b,
                                   StereoBuffer& ioB, int frames) {
  // If either unit is skipped, the block is empty, or it is longer than either scratch pair, each
  // unit processes on its own, in pieces where needed.
  if (a.IsSkipped() || b.IsSkipped() || frames <= 0 || frames > a.m_scratch.size ||
      frames > b.m_scratch.size) {
    a.Process(ioA, frames);
    b.Process(ioB, frames);
    return;
  }
  // Both copies are filled before the shared filter loop, because that loop reads both units'
  // scratch.
  for (DumpExpand* unit : {&a, &b}) {
    const StereoBuffer& io = unit == &a ? ioA : ioB;
    std::copy(io.left, io.left + frames, unit->m_scratch.left);
    std::copy(io.right, io.right + frames, unit->m_scratch.right);
  }
  double* const pathA[2] = {a.m_scratch.left, a.m_scratch.right};
  double* const pathB[2] = {b.m_scratch.left, b.m_scratch.right};
  Dsp::FilterTogether<Dsp::DirectFormI>(
      {{&a.m_lowPass, pathA}, {&a.m_highPass, pathA}, {&b.m_lowPass, pathB}, {&b.m_highPass, pathB}},
      frames);
  a.BlendScratch(ioA.left, ioA.right, frames);
  b.BlendScratch(ioB.left, ioB.right, frames);
}

}  // namespace Quarnholt
