#include "effects/DistortionStage.h"

#include <cmath>

#include "base/StereoBuffer.h"
#include "platform/dsp/SimdLanes.h"

DistortionStage::DistortionStage(const Quarnholt::DistortionDataProvider* bank)
    : m_distortion(bank) {}

DistortionStage::~DistortionStage() = default;

void DistortionStage::SetUnitOnOff(double v) {
  const bool off = v == 0.0;
  m_bitCrusherOff = off;
  m_distortion.SetOff(off);
  m_shaper.SetBypassed(off);
}

void DistortionStage::SetQuantization(double v) {
  double q = v * v;
  // Above 1 (or NaN) there is nothing left to crush.
  if (!(q < 1.0)) q = 1.0;
  m_quantization = q;
  m_bits = q == 1.0 ? kNoCrushBits : q * 63.0 + 1.0;
  m_steps = std::exp2(m_bits);
}

void DistortionStage::SetSampleRate(double hz) {
  m_distortion.SetSampleRate(hz);
  m_shaper.SetSampleRate(hz);
}

bool DistortionStage::SetBlockSize(int frames) { return m_distortion.SetBlockSize(frames); }

namespace {

using namespace Quarnholt::SimdLanes;

// trunc(steps * x) / steps, truncated in double: an integer conversion would overflow near 64
// bits, where a product is already whole and passes unchanged. Below 2^52, adding and taking off
// 2^52 rounds the magnitude to a whole number, a step down where that went up gives its
// truncation, and the sign goes back on (so -0.3 gives -0.0, as std::trunc does).
template <class V>
KV_LANES V Crush(V x, double steps) {
  using M = MaskOf<V>;
  constexpr double kWhole = 4503599627370496.0;  // 2^52: from here on every double is whole
  constexpr long long kSign = static_cast<long long>(0x8000000000000000ULL);
  const V v = steps * x;
  const V m = Quarnholt::SimdLanes::Magnitude(v);
  V r = (m + kWhole) - kWhole;
  r = r - (r > m ? Splat<V>(1.0) : Splat<V>(0.0));
  r = reinterpret_cast<V>(reinterpret_cast<M>(r) | (reinterpret_cast<M>(v) & kSign));
  return (m >= kWhole ? v : r) / steps;
}

// kLanes<V> frames from index f; one buffer as both channels is crushed twice, as the right
// pass crushes what the left pass wrote.
template <class V>
KV_LANES void CrushFrames(double* left, double* right, int f, double steps) {
  const V l = Crush(Load<V>(left + f), steps);
  if (left == right) {
    Store(left + f, Crush(l, steps));
  } else {
    Store(left + f, l);
    Store(right + f, Crush(Load<V>(right + f), steps));
  }
}

// Frames side by side; the last ones from copies padded to a whole vector, so every frame gets
// the same operations.
template <class V>
KV_LANES void CrushRun(double* left, double* right, int frames, double steps) {
  constexpr int kL = kLanes<V>;
  int f = 0;
  for (; f + kL <= frames; f += kL) CrushFrames<V>(left, right, f, steps);
  const int rest = frames - f;
  if (rest == 0) return;
  const bool oneBuffer = left == right;
  double l[kL] = {};
  double r[kL] = {};
  for (int i = 0; i < rest; ++i) {
    l[i] = left[f + i];
    r[i] = right[f + i];
  }
  CrushFrames<V>(l, oneBuffer ? l : r, 0, steps);
  for (int i = 0; i < rest; ++i) {
    left[f + i] = l[i];
    if (!oneBuffer) right[f + i] = r[i];
  }
}

void CrushPlain(double* left, double* right, int frames, double steps) {
  CrushRun<V2>(left, right, frames, steps);
}

#if KV_HAS_AVX2
KV_AVX2 void CrushAvx2(double* left, double* right, int frames, double steps) {
  CrushRun<V4>(left, right, frames, steps);
}
#endif

}  // namespace

void DistortionStage::ProcessBitCrusher(StereoBuffer& io, int frames) {
  if (m_bitCrusherOff || m_quantization == 1.0) return;
  KV_SIMD_LANES(CrushPlain, CrushAvx2)(io.left, io.right, frames, m_steps);
}

void DistortionStage::Process(StereoBuffer& io, const double* envToDistortion,
                              const double* envToShaper, int frames) {
  if (frames <= 0) return;
  m_distortion.ProcessSampleRateReduction(io, frames);
  ProcessBitCrusher(io, frames);
  m_distortion.ProcessGate(io, frames);
  m_distortion.Process(io, envToDistortion, frames);
  m_shaper.Process(io, envToShaper, frames);
}
