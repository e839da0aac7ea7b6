#include "effects/Saturator.h"

#include <algorithm>

#include "effects/DistortionDataProvider.h"
#include "platform/dsp/SimdLanes.h"

namespace Quarnholt {

Saturator::Saturator(std::uint32_t curveSource) : m_curveSource(curveSource) {
  m_curve.SetInterpolationMode(DistortionCurve::kInterpolateLinear);
  GrowScratch(kInitialScratchFrames);
}

Saturator::~Saturator() = default;

void Saturator::LoadCurve(const DistortionDataProvider& bank) {
  const int key = m_curveSource == kInputCurve ? DistortionDataProvider::kInputSaturatorEntry
                                               : DistortionDataProvider::kOutputSaturatorEntry;
  const DistortionDataProvider::Entry* entry = bank.FindEntry(key);
  if (entry && entry->data) {
    const int n = std::min<int>(entry->count, m_curve.PointCount());
    std::copy(entry->data, entry->data + n, m_curve.Points());
  }
  m_curve.SetInterpolationMode(DistortionCurve::kInterpolateLinear);
  m_threshold = 0.5;
  m_scale = 2.0;
  m_amountA = m_gainA = kSmoothingPole;
  m_amountB = m_gainB = kSmoothingStep;
}

bool Saturator::GrowScratch(int frames) {
  const bool grown = m_scratch.Grow(frames);
  m_scratch.Clear(m_scratch.size);
  return grown;
}

void Saturator::Process(StereoBuffer& io, int frames) {
  if (m_amount == 0.0) return;
  const int piece = m_scratch.size;
  if (piece <= 0) return;  // no scratch at all: leave the signal dry rather than overrun
  ForEachPiece(io.left, io.right, frames, piece,
               [this](double* l, double* r, int n) { ProcessPiece(l, r, n); });
}

void Saturator::ProcessPiece(double* left, double* right, int frames) {
  m_curve.TakeSnapshot();
  // Smoothers that have settled hold their values for the whole piece: no per-frame chain.
  const bool settled = StaysPut(m_amountA * m_amountState + m_amountB * m_amount, m_amountState) &&
                       StaysPut(m_gainA * m_gainState + m_gainB * m_gainTarget, m_gainState);
  if (m_curve.PointCount() == 0 || left == right) {
    ShapePiecePlain(*this, left, right, frames, settled);
    return;
  }
  KV_SIMD_LANES(ShapePiecePlain, ShapePieceAvx2)(*this, left, right, frames, settled);
}

void Saturator::ShapePiecePlain(Saturator& self, double* left, double* right, int frames,
                                bool settled) {
  using SimdLanes::V2;
  self.m_curve.WithPairLookup([&](const auto& lookup) {
    if (settled)
      self.ShapePiece<true, V2>(lookup, left, right, frames);
    else
      self.ShapePiece<false, V2>(lookup, left, right, frames);
  });
}

#if KV_HAS_AVX2
KV_AVX2 void Saturator::ShapePieceAvx2(Saturator& self, double* left, double* right, int frames,
                                       bool settled) {
  using SimdLanes::V4;
  self.m_curve.WithLaneLookup<V4>([&](const auto& lookup) __attribute__((always_inline)) {
    if (settled)
      self.ShapePiece<true, V4>(lookup, left, right, frames);
    else
      self.ShapePiece<false, V4>(lookup, left, right, frames);
  });
}
#endif

// kFrames<W> frames of both channels per step; the curve reads the unshaped input, and the
// shaped copy is kept in the scratch pair. One buffer as both channels only in the two-lane form.
template <bool Settled, class W, class Lookup>
KV_LANES void Saturator::ShapePiece(const Lookup& lookup, double* left, double* right, int frames) {
  using namespace SimdLanes;
  constexpr int step = kFrames<W>;
  const double bAmount = m_amountB * m_amount;
  const double bGain = m_gainB * m_gainTarget;
  const W low = Splat<W>(-1.0);
  const W high = Splat<W>(1.0);
  double* const scratchLeft = m_scratch.left;
  double* const scratchRight = m_scratch.right;
  double s = m_amountState;
  double g = m_gainState;
  // Gain times amount and the wet weight of a frame, from the smoothers' states.
  const auto weigh = [&](double& k, double& wet) __attribute__((always_inline)) {
    k = g * s;
    // From the threshold on the output is wet only; below it the wet weight follows the amount.
    wet = s < m_threshold ? s * m_scale : 1.0;
  };
  double k0, wet0, k1, wet1;
  weigh(k0, wet0);
  W kv = Splat<W>(k0), wetv = Splat<W>(wet0), dryv = Splat<W>(1.0 - wet0);
  // Frames frames (step, or 1 for a block's last, odd frame) from frame i on.
  const auto shape = [&]<int Frames>(int i) __attribute__((always_inline)) {
    if constexpr (!Settled) {
      s = m_amountA * s + bAmount;
      g = m_gainA * g + bGain;
      weigh(k0, wet0);
      if constexpr (Frames == 2) {
        s = m_amountA * s + bAmount;
        g = m_gainA * g + bGain;
        weigh(k1, wet1);
      } else {
        k1 = k0;
        wet1 = wet0;
      }
      kv = PerFrame<W>(k0, k1);
      wetv = PerFrame<W>(wet0, wet1);
      dryv = PerFrame<W>(1.0 - wet0, 1.0 - wet1);
    }
    const W x = Frames == step ? LoadFrames<W>(left + i, right + i) : LoadFrame<W>(left + i, right + i);
    const W shaped = lookup(x);
    StoreFrames<W>(scratchLeft + i, scratchRight + i, shaped, Frames);
    // std::clamp's order: below, above, else the value itself (a NaN stays).
    const W y = Min(high, Max(low, kv * shaped));
    StoreDryWet<W>(left + i, right + i, x, y, dryv, wetv, Frames);
  };
  int i = 0;
  for (; i + step <= frames; i += step) shape.template operator()<step>(i);
  if (i < frames) shape.template operator()<1>(i);
  m_amountState = s;
  m_gainState = g;
}

}  // namespace Quarnholt
