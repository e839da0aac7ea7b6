#include "effects/DistortionStage.h"

#include <emmintrin.h>

#include <cmath>

#include "core/StereoBuffer.h"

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

void DistortionStage::ProcessBitCrusher(StereoBuffer& io, int frames) {
  if (m_bitCrusherOff || m_quantization == 1.0) return;
  const __m128d steps = _mm_set1_pd(m_steps);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  const __m128d whole = _mm_set1_pd(4503599627370496.0);  // 2^52: from here on every double is whole
  const __m128d one = _mm_set1_pd(1.0);
  double* left = io.left;
  double* right = io.right;
  // Truncated in double: an integer conversion would overflow near 64 bits, where a product
  // is already whole and passes unchanged. Below 2^52, adding and taking off 2^52 rounds the
  // magnitude to a whole number, a step down where that went up gives its truncation, and the
  // sign goes back on (so -0.3 gives -0.0, as std::trunc does). Both channels in the two lanes.
  const auto crush = [&](__m128d x) {
    const __m128d v = _mm_mul_pd(steps, x);
    const __m128d m = _mm_and_pd(v, magnitude);
    __m128d r = _mm_sub_pd(_mm_add_pd(m, whole), whole);
    r = _mm_sub_pd(r, _mm_and_pd(_mm_cmpgt_pd(r, m), one));
    r = _mm_or_pd(r, _mm_andnot_pd(magnitude, v));
    const __m128d large = _mm_cmpge_pd(m, whole);
    return _mm_div_pd(_mm_or_pd(_mm_and_pd(large, v), _mm_andnot_pd(large, r)), steps);
  };
  for (int i = 0; i < frames; ++i) {
    __m128d out = crush(_mm_loadh_pd(_mm_load_sd(left + i), right + i));
    // One buffer as both channels: the right pass crushes what the left pass wrote.
    if (left == right) out = crush(_mm_unpacklo_pd(out, out));
    _mm_storel_pd(left + i, out);
    _mm_storeh_pd(right + i, out);
  }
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
