#include "voice/ClickTransients.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quarnholt {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The four sampled click transients, synthesised once when the library loads: a falling sine
// sweep under a fast attack and an exponential decay, with a little noise in the brighter ones,
// tapered to silence at the end. Brightest and shortest first; the last is the kick's body click.
struct ClickShape {
  int length;            // samples at 44100 Hz
  double startHz;        // sweep start
  double endHz;          // sweep end
  double sweepSeconds;   // time constant of the fall
  double attackSeconds;  // time constant of the rise
  double decaySeconds;   // time constant of the decay
  double noise;          // share of the noise burst
  double peak;           // largest magnitude of the finished table
  double sign;
};
constexpr ClickShape kClickShapes[kClickTransientCount] = {
    {1460, 5200.0, 900.0, 0.004, 0.00008, 0.006, 0.35, 0.9, 1.0},
    {1953, 3400.0, 420.0, 0.006, 0.0001, 0.009, 0.25, 0.95, 1.0},
    {4174, 1500.0, 150.0, 0.012, 0.0002, 0.022, 0.12, 0.97, 1.0},
    {5030, 700.0, 55.0, 0.018, 0.0003, 0.030, 0.0, 1.0, -1.0},
};

// The first samples of the brightest and of the body click are fixed; the synthesised shape
// takes over from them over a few samples, so the join makes no step of its own.
struct ClickOnset {
  int transient;
  std::array<double, 3> start;
};
constexpr ClickOnset kClickOnsets[] = {{0, {-0.00678, 0.04291, 0.0488}}, {3, {0.0, -0.01732, -0.03742}}};
constexpr int kClickOnsetBlend = 8;  // samples

ClickTables BuildClickTables() {
  ClickTables t;
  std::uint32_t noiseState = 0x2545F491u;  // a private generator: the shared one stays untouched
  int start = 0;
  for (int k = 0; k < kClickTransientCount; ++k) {
    const ClickShape& c = kClickShapes[k];
    double* out = t.samples.data() + start;
    const int taperStart = c.length - c.length * 15 / 100;
    double phase = 0.0;
    double peak = 0.0;
    for (int n = 0; n < c.length; ++n) {
      const double seconds = n / kClickTableRate;
      const double envelope =
          (1.0 - std::exp(-seconds / c.attackSeconds)) * std::exp(-seconds / c.decaySeconds);
      noiseState = noiseState * 1664525u + 1013904223u;
      const double noise = static_cast<double>(noiseState >> 8) / 8388608.0 - 1.0;
      double x = std::sin(phase) * envelope +
                 c.noise * noise * envelope * std::exp(-seconds / (c.decaySeconds / 3.0));
      if (n >= taperStart) {
        const double u = static_cast<double>(n - taperStart) / (c.length - taperStart);
        x *= 0.5 * (1.0 + std::cos(std::numbers::pi * u));
      }
      out[n] = c.sign * x;
      peak = std::max(peak, std::fabs(x));
      const double hz = c.endHz + (c.startHz - c.endHz) * std::exp(-seconds / c.sweepSeconds);
      phase += kTwoPi * hz / kClickTableRate;
    }
    if (peak > 0.0) {
      const double scale = c.peak / peak;
      for (int n = 0; n < c.length; ++n) out[n] *= scale;
    }
    for (const ClickOnset& onset : kClickOnsets) {
      if (onset.transient != k) continue;
      const int fixed = static_cast<int>(onset.start.size());
      std::copy(onset.start.begin(), onset.start.end(), out);
      const double from = onset.start.back();
      for (int i = 0; i < kClickOnsetBlend; ++i) {
        const double w = (i + 1.0) / (kClickOnsetBlend + 1.0);
        out[fixed + i] = from + w * (out[fixed + i] - from);
      }
    }
    t.start[k] = start;
    t.length[k] = c.length;
    start += c.length;
  }
  return t;
}

}  // namespace

const ClickTables kClickTables = BuildClickTables();

ClickMix ClickMixOf(double a) {
  double w[kClickTransientCount + 1] = {};  // the chirp's, then the transients'
  if (a <= 0.2) {
    w[0] = 5.0 * a;
  } else if (a <= 0.4) {
    w[1] = 5.0 * (a - 0.2);
    w[0] = 1.0 - w[1];
  } else if (a <= 0.6) {
    w[2] = 5.0 * (a - 0.4);
    w[1] = 1.0 - w[2];
  } else if (a <= 0.8) {
    w[3] = 5.0 * (a - 0.6);
    w[2] = 1.0 - w[3];
  } else {
    w[4] = 5.0 * (a - 0.8);
    w[3] = 1.0 - w[4];
    w[0] = w[4] * w[4];
  }
  ClickMix mix;
  mix.chirp = w[0];
  // A weight of 0 adds nothing to the sum: that transient is not read at all.
  for (int k = 0; k < kClickTransientCount; ++k) {
    if (w[k + 1] == 0.0) continue;
    mix.transient[mix.count] = k;
    mix.weight[mix.count] = w[k + 1];
    ++mix.count;
  }
  return mix;
}

const double* ClickTransient(int k, int* length) {
  k = k < 0 ? 0 : (k >= kClickTransientCount ? kClickTransientCount - 1 : k);
  if (length) *length = kClickTables.length[k];
  return kClickTables.samples.data() + kClickTables.start[k];
}

}  // namespace Quarnholt
