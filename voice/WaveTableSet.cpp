/*
 * Turns one 4096-sample cycle into band-limited octave tables. BuildFromWave transforms the cycle,
 * finds its highest harmonic and, halving the harmonic count each time, passes the kept bins to
 * MakeTable. MakeTable transforms them back and appends a table. Both directions use the same
 * forward transform.
 */
#include "voice/WaveTableSet.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

void Fft4096(double re[4096], double im[4096]) {
  constexpr int kN = 4096;
  // Bit-reversal permutation: j follows the bit-reversed i by adding at the top bit and carrying
  // downward. Swapping only when i < j moves each pair exactly once.
  for (int i = 1, j = 0; i < kN; ++i) {
    int bit = kN >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  // Twiddles by rotation: one cosine and sine per stage keeps the build cheap. They are made
  // first, so that the butterflies can run through the arrays in order.
  double twiddleRe[kN / 2];
  double twiddleIm[kN / 2];
  // In each stage w starts at 1 and is rotated by e^(-i pi / half) once per step, giving e^(-i pi
  // k / half).
  for (int half = 1; half < kN; half <<= 1) {
    const double stepRe = std::cos(std::numbers::pi / half);
    const double stepIm = -std::sin(std::numbers::pi / half);
    double wRe = 1.0;
    double wIm = 0.0;
    for (int k = 0; k < half; ++k) {
      twiddleRe[k] = wRe;
      twiddleIm[k] = wIm;
      const double nextRe = wRe * stepRe - wIm * stepIm;
      wIm = wRe * stepIm + wIm * stepRe;
      wRe = nextRe;
    }
    for (int start = 0; start < kN; start += 2 * half) {
      double* aRe = re + start;
      double* aIm = im + start;
      double* bRe = aRe + half;
      double* bIm = aIm + half;
      for (int k = 0; k < half; ++k) {
        const double tRe = twiddleRe[k] * bRe[k] - twiddleIm[k] * bIm[k];
        const double tIm = twiddleRe[k] * bIm[k] + twiddleIm[k] * bRe[k];
        bRe[k] = aRe[k] - tRe;
        bIm[k] = aIm[k] - tIm;
        aRe[k] += tRe;
        aIm[k] += tIm;
      }
    }
  }
}

void WaveTableSet::Clear() {
  for (Table& t : m_tables) {
    t.samples.reset();
    t.length = 0;
    t.topFrequency = 0.0;
  }
  m_count = 0;
}

void WaveTableSet::BuildFromWave(const double wave[4096]) {
  constexpr int kN = static_cast<int>(kCycleLength);
  std::vector<double> re(kN, 0.0);
  // The wave goes into the imaginary array, so its spectrum comes out multiplied by i. A second
  // forward transform then leaves 4096 times the time-reversed wave in the imaginary array.
  std::vector<double> im(wave, wave + kN);
  Fft4096(re.data(), im.data());

  // No offset and no Nyquist component: neither survives band limiting cleanly.
  re[0] = im[0] = 0.0;
  re[kN / 2] = im[kN / 2] = 0.0;

  int highest = 0;
  for (int h = kN / 2; h > 0; --h) {
    if (std::fabs(re[h]) + std::fabs(im[h]) >= 1e-6) {
      highest = h;
      break;
    }
  }

  // Harmonic h at increment f sits at h*f cycles per sample, and h*f < 2/3 keeps any fold-back
  // above 1/3. For example, highest 2047 gives about 0.000326 (14.4 Hz at 44100 Hz).
  double topFrequency = highest > 0 ? (2.0 / 3.0) / highest : 0.0;
  double scale = 0.0;
  std::vector<double> keptRe(kN);
  std::vector<double> keptIm(kN);
  while (highest > 0) {
    std::fill(keptRe.begin(), keptRe.end(), 0.0);
    std::fill(keptIm.begin(), keptIm.end(), 0.0);
    // Each harmonic keeps its mirror bin as well, so the result stays a real cycle.
    for (int h = 1; h <= highest; ++h) {
      keptRe[h] = re[h];
      keptIm[h] = im[h];
      keptRe[kN - h] = re[kN - h];
      keptIm[kN - h] = im[kN - h];
    }
    MakeTable(keptRe.data(), keptIm.data(), scale, topFrequency);
    topFrequency *= 2.0;
    highest /= 2;
  }
}

void WaveTableSet::MakeTable(double* re, double* im, double& scale, double topFrequency) {
  constexpr int kN = static_cast<int>(kCycleLength);
  Fft4096(re, im);
  // Only the first table with any signal sets the scale; later tables reuse it.
  if (scale == 0.0) {
    double largest = 0.0;
    for (int i = 0; i < kN; ++i) largest = std::max(largest, std::fabs(im[i]));
    if (largest > 0.0) scale = 0.999 / largest;
  }
  if (m_count >= kMaxTables) {
    scale = 0.0;
    return;
  }
  Table& t = m_tables[m_count];
  t.samples = std::make_unique<double[]>(kCycleLength + 1);
  // The transform applied twice reverses time; reading backwards restores it, one sample ahead.
  for (int i = 0; i < kN; ++i) t.samples[i] = scale * im[kN - 1 - i];
  t.samples[kN] = t.samples[0];
  t.length = kCycleLength;
  t.topFrequency = topFrequency;
  ++m_count;
}
