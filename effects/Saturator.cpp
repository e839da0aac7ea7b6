#include "effects/Saturator.h"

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
  std::copy(left, left + frames, m_scratch.left);
  std::copy(right, right + frames, m_scratch.right);
  m_curve.ProcessBlock(m_scratch, frames);
  const double* wetL = m_scratch.left;
  const double* wetR = m_scratch.right;

  double s = m_amountState;
  double g = m_gainState;
  for (int i = 0; i < frames; ++i) {
    s = m_amountA * s + m_amountB * m_amount;
    g = m_gainA * g + m_gainB * m_gainTarget;
    const double k = g * s;
    const double yL = std::clamp(k * wetL[i], -1.0, 1.0);
    const double yR = std::clamp(k * wetR[i], -1.0, 1.0);
    // From the threshold on the output is wet only; below it the wet weight follows the amount.
    const double c = s < m_threshold ? s * m_scale : 1.0;
    left[i] = (1.0 - c) * left[i] + c * yL;
    right[i] = (1.0 - c) * right[i] + c * yR;
  }
  m_amountState = s;
  m_gainState = g;
}

}  // namespace Quarnholt
