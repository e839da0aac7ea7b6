#include "effects/Saturator.h"

#include <emmintrin.h>

#include <algorithm>

#include "effects/DistortionDataProvider.h"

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
  m_amountA = m_gainA = kSmoothA;
  m_amountB = m_gainB = kSmoothB;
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
  m_curve.WithPairLookup([&](const auto& lookup) {
    if (settled)
      ShapePiece<true>(lookup, left, right, frames);
    else
      ShapePiece<false>(lookup, left, right, frames);
  });
}

// Both channels of a frame in the two lanes; the curve reads the unshaped input, and the shaped
// copy is kept in the scratch pair.
template <bool Settled, class Lookup>
void Saturator::ShapePiece(const Lookup& lookup, double* left, double* right, int frames) {
  const double bAmount = m_amountB * m_amount;
  const double bGain = m_gainB * m_gainTarget;
  const __m128d low = _mm_set1_pd(-1.0);
  const __m128d high = _mm_set1_pd(1.0);
  double s = m_amountState;
  double g = m_gainState;
  __m128d k = _mm_set1_pd(g * s);
  double c = s < m_threshold ? s * m_scale : 1.0;
  __m128d wet = _mm_set1_pd(c);
  __m128d dry = _mm_set1_pd(1.0 - c);
  for (int i = 0; i < frames; ++i) {
    if constexpr (!Settled) {
      s = m_amountA * s + bAmount;
      g = m_gainA * g + bGain;
      k = _mm_set1_pd(g * s);
      // From the threshold on the output is wet only; below it the wet weight follows the amount.
      c = s < m_threshold ? s * m_scale : 1.0;
      wet = _mm_set1_pd(c);
      dry = _mm_set1_pd(1.0 - c);
    }
    const __m128d x = _mm_loadh_pd(_mm_load_sd(left + i), right + i);
    const __m128d shaped = lookup(x);
    _mm_storel_pd(m_scratch.left + i, shaped);
    _mm_storeh_pd(m_scratch.right + i, shaped);
    // std::clamp's order: below, above, else the value itself (a NaN stays).
    const __m128d y = _mm_min_pd(high, _mm_max_pd(low, _mm_mul_pd(k, shaped)));
    __m128d out = _mm_add_pd(_mm_mul_pd(dry, x), _mm_mul_pd(wet, y));
    // One buffer as both channels: the right pass blends into what the left pass wrote.
    if (left == right) out = _mm_add_pd(_mm_mul_pd(dry, _mm_unpacklo_pd(out, out)), _mm_mul_pd(wet, y));
    _mm_storel_pd(left + i, out);
    _mm_storeh_pd(right + i, out);
  }
  m_amountState = s;
  m_gainState = g;
}

}  // namespace Quarnholt
