// Every factory program played through the built instrument: one note, then the features a
// listener would notice, checked against what the program's name and section promise (a kick's
// energy lies low and its pitch falls, a hi-hat's energy lies above 5 kHz and dies quickly, a pad
// swells slowly, a lead speaks at once and holds). Every program must also be finite, audible
// and not pinned to the clip level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"

namespace {

using harness::Precision;
using harness::ScheduledEvent;
using harness::VstHost;
using host_test::LoadInstrument;
using host_test::NoteEvent;
using host_test::Peak;
namespace P = ParameterIndex;

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr double kLeadIn = 0.1;  // s of silence first, so that the output smoothers settle
constexpr double kTail = 1.5;    // s rendered after the note off
constexpr int kVelocity = 100;
constexpr double kFrameSeconds = 0.005;  // envelope resolution

// ---- Feature extraction.

// In-place radix-2 FFT; data.size() is a power of two.
void Fft(std::vector<std::complex<double>>& data) {
  const std::size_t n = data.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step =
        std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t start = 0; start < n; start += len) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> a = data[start + k];
        const std::complex<double> b = data[start + k + len / 2] * w;
        data[start + k] = a + b;
        data[start + k + len / 2] = a - b;
        w *= step;
      }
    }
  }
}

// Power spectrum of `length` samples from `start` (Hann window), zero-padded to `fftSize`.
std::vector<double> PowerSpectrum(const std::vector<double>& x, std::size_t start,
                                  std::size_t length, std::size_t fftSize) {
  std::vector<std::complex<double>> buffer(fftSize, 0.0);
  for (std::size_t i = 0; i < length && start + i < x.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                             static_cast<double>(length));
    buffer[i] = x[start + i] * hann;
  }
  Fft(buffer);
  std::vector<double> power(fftSize / 2);
  for (std::size_t k = 0; k < power.size(); ++k) power[k] = std::norm(buffer[k]);
  return power;
}

double BinHz(std::size_t bin, std::size_t fftSize) {
  return static_cast<double>(bin) * kRate / static_cast<double>(fftSize);
}

double BandEnergy(const std::vector<double>& power, std::size_t fftSize, double loHz, double hiHz) {
  double sum = 0.0;
  for (std::size_t k = 0; k < power.size(); ++k) {
    const double f = BinHz(k, fftSize);
    if (f >= loHz && f < hiHz) sum += power[k];
  }
  return sum;
}

// Spectral centroid between loHz and hiHz of a 2048-sample window; 0 when the window is silent.
double Centroid(const std::vector<double>& x, std::size_t start, double loHz, double hiHz) {
  constexpr std::size_t kFft = 8192;
  const std::vector<double> power = PowerSpectrum(x, start, 2048, kFft);
  double weighted = 0.0;
  double total = 0.0;
  for (std::size_t k = 0; k < power.size(); ++k) {
    const double f = BinHz(k, kFft);
    if (f < loHz || f >= hiHz) continue;
    weighted += f * power[k];
    total += power[k];
  }
  return total > 1e-18 ? weighted / total : 0.0;
}

// The body's pitch in a 2048-sample window: the lowest spectral peak between 25 Hz and 1 kHz
// that reaches a tenth of the strongest one there. A distorted body keeps its fundamental
// strong, while its harmonics would pull a centroid up and hide the fall. 0 when silent.
double BodyPitch(const std::vector<double>& x, std::size_t start) {
  constexpr std::size_t kFft = 8192;
  const std::vector<double> power = PowerSpectrum(x, start, 2048, kFft);
  const auto first = static_cast<std::size_t>(std::ceil(25.0 * kFft / kRate));
  const auto last = static_cast<std::size_t>(1000.0 * kFft / kRate);
  const double strongest = *std::max_element(power.begin() + first, power.begin() + last + 1);
  if (strongest <= 1e-18) return 0.0;
  for (std::size_t k = first; k <= last; ++k) {
    if (power[k] >= 0.1 * strongest && power[k] >= power[k - 1] && power[k] >= power[k + 1])
      return BinHz(k, kFft);
  }
  return 0.0;
}

struct Features {
  bool finite = true;
  double peak = 0.0;       // largest magnitude of either channel
  double clipShare = 0.0;  // share of the sounding samples sitting at the clip level
  double lowShare = 0.0;   // spectrum shares of the sounding part: below 150 Hz,
  double bassShare = 0.0;  // below 500 Hz,
  double midShare = 0.0;   // 150 Hz to 5 kHz,
  double highShare = 0.0;  // above 5 kHz
  double onset = 0.0;      // s from note on to half the usual loud level of the hold
  double rise = 0.0;       // s from note on to 90 % of the loudest envelope frame
  double decay = 0.0;      // s from the loudest frame to the last one above -20 dB
  double held = 0.0;       // envelope over the last quarter of the hold against the loudest frame
  double pitchFall = 0.0;  // body pitch at the onset against a little later
  double sweep = 0.0;      // full-band centroid change between onset and later, either way
};

Features Measure(const std::vector<std::vector<double>>& out, double clipLevel,
                 double holdSeconds) {
  Features f;
  const std::size_t onset = static_cast<std::size_t>(kLeadIn * kRate);
  std::vector<double> mono(out[0].size() - onset);
  for (std::size_t i = onset; i < out[0].size(); ++i) {
    for (const auto& channel : out) {
      if (!std::isfinite(channel[i])) f.finite = false;
      f.peak = std::max(f.peak, std::fabs(channel[i]));
    }
    mono[i - onset] = 0.5 * (out[0][i] + out[1][i]);
  }
  if (!f.finite || f.peak == 0.0) return f;

  // RMS envelope in 5 ms frames from the note on.
  const std::size_t frame = static_cast<std::size_t>(kFrameSeconds * kRate);
  std::vector<double> env(mono.size() / frame);
  for (std::size_t e = 0; e < env.size(); ++e) {
    double sum = 0.0;
    for (std::size_t i = 0; i < frame; ++i) sum += mono[e * frame + i] * mono[e * frame + i];
    env[e] = std::sqrt(sum / static_cast<double>(frame));
  }
  const std::size_t loudest =
      static_cast<std::size_t>(std::max_element(env.begin(), env.end()) - env.begin());
  const double top = env[loudest];
  const std::size_t holdEnd = static_cast<std::size_t>(holdSeconds / kFrameSeconds);
  // A sound that speaks at once reaches half its usual loud level (the 90th percentile of the
  // held frames: beating, a phaser or an echo may add a peak anywhere) within a frame or two.
  std::vector<double> heldFrames(env.begin(), env.begin() + static_cast<std::ptrdiff_t>(holdEnd));
  const auto percentile90 = heldFrames.begin() + static_cast<std::ptrdiff_t>(0.9 * holdEnd);
  std::nth_element(heldFrames.begin(), percentile90, heldFrames.end());
  std::size_t firstHalf = 0;
  while (env[firstHalf] < 0.5 * *percentile90) ++firstHalf;
  f.onset = static_cast<double>(firstHalf) * kFrameSeconds;
  // A swell takes long to come near its loudest frame.
  std::size_t firstNear = 0;
  while (env[firstNear] < 0.9 * top) ++firstNear;
  f.rise = static_cast<double>(firstNear) * kFrameSeconds;
  std::size_t lastAbove20 = loudest;
  std::size_t lastAbove40 = loudest;
  for (std::size_t e = loudest; e < env.size(); ++e) {
    if (env[e] >= 0.1 * top) lastAbove20 = e;
    if (env[e] >= 0.01 * top) lastAbove40 = e;
  }
  f.decay = static_cast<double>(lastAbove20 - loudest) * kFrameSeconds;
  // Over a quarter of the hold (at least 100 ms), so that a slow beat of detuned oscillators
  // does not decide by where its trough falls.
  const std::size_t holdFrom =
      holdEnd - static_cast<std::size_t>(std::max(0.1, 0.25 * holdSeconds) / kFrameSeconds);
  double heldSum = 0.0;
  for (std::size_t e = holdFrom; e < holdEnd; ++e) heldSum += env[e];
  f.held = heldSum / static_cast<double>(holdEnd - holdFrom) / top;

  // Clipping and the spectrum over the sounding part (down to -40 dB).
  const std::size_t sounding = std::min(mono.size(), (lastAbove40 + 1) * frame);
  std::size_t clipped = 0;
  for (std::size_t i = onset; i < onset + sounding; ++i) {
    for (const auto& channel : out) clipped += std::fabs(channel[i]) >= 0.999 * clipLevel;
  }
  f.clipShare = static_cast<double>(clipped) / static_cast<double>(out.size() * sounding);

  constexpr std::size_t kSegment = 4096;
  std::vector<double> power(kSegment / 2, 0.0);
  for (std::size_t start = 0; start == 0 || start + kSegment <= sounding; start += kSegment / 2) {
    const std::vector<double> p = PowerSpectrum(mono, start, kSegment, kSegment);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] += p[k];
  }
  const double total = BandEnergy(power, kSegment, 20.0, 20000.0);
  if (total > 0.0) {
    f.lowShare = BandEnergy(power, kSegment, 20.0, 150.0) / total;
    f.bassShare = BandEnergy(power, kSegment, 20.0, 500.0) / total;
    f.midShare = BandEnergy(power, kSegment, 150.0, 5000.0) / total;
    f.highShare = BandEnergy(power, kSegment, 5000.0, 20000.0) / total;
  }

  // Pitch fall of the body: its pitch right at the onset against a little later.
  const double later = std::clamp(0.5 * f.decay, 0.06, 0.15);
  const double latePitch = BodyPitch(mono, static_cast<std::size_t>(later * kRate));
  f.pitchFall = latePitch > 0.0 ? BodyPitch(mono, 0) / latePitch : 0.0;
  // Sweep of the whole spectrum between 10 ms and 0.4 s (or 60 % of the hold): at the host's
  // 120 bpm the first echo of the tempo delay arrives at 0.5 s and would bring the onset back.
  const double early = Centroid(mono, static_cast<std::size_t>(0.01 * kRate), 20.0, 16000.0);
  const double late = Centroid(
      mono, static_cast<std::size_t>(std::min(0.4, 0.6 * holdSeconds) * kRate), 20.0, 16000.0);
  if (early > 0.0 && late > 0.0) f.sweep = std::max(early / late, late / early);
  return f;
}

// ---- What each kind of program promises. Zero leaves a limit unchecked.

enum class Kind {
  Kick, Tom, ClosedHat, OpenHat, Cymbal, Snare, Sweep, Effect, Wash,
  Bass, Bowed, Pluck, Wind, Organ, Pad, Lead, Echo, Bell
};

struct Rule {
  const char* kind = "";
  int note = 57;
  double hold = 1.0;          // s the key is held
  double minLowShare = 0.0;   // below 150 Hz
  double minBassShare = 0.0;  // below 500 Hz
  double minMidShare = 0.0;   // 150 Hz to 5 kHz
  double minHighShare = 0.0;  // above 5 kHz
  double minRise = 0.0;   // s to 90 % of the loudest frame: a swell
  double maxOnset = 0.0;  // s to half the usual loud level: speaks at once
  double minDecay = 0.0, maxDecay = 0.0;
  double minHeld = 0.0, maxHeld = 0.0;
  double minPitchFall = 0.0;
  double minSweep = 0.0;
};

Rule RuleFor(Kind kind) {
  switch (kind) {
    case Kind::Kick:
      return {.kind = "kick", .note = 36, .hold = 0.6, .minLowShare = 0.45, .maxOnset = 0.03,
              .maxDecay = 1.0, .minPitchFall = 1.2};
    case Kind::Tom:
      return {.kind = "tom", .note = 48, .hold = 0.6, .minBassShare = 0.5, .maxOnset = 0.03,
              .maxDecay = 0.8, .minPitchFall = 1.2};
    case Kind::ClosedHat:
      return {.kind = "closed hat", .note = 60, .hold = 0.3, .minHighShare = 0.6,
              .maxOnset = 0.02, .maxDecay = 0.15};
    case Kind::OpenHat:
      return {.kind = "open hat", .note = 60, .hold = 0.5, .minHighShare = 0.6, .maxOnset = 0.02,
              .minDecay = 0.1, .maxDecay = 0.8};
    case Kind::Cymbal:
      return {.kind = "cymbal", .note = 60, .minHighShare = 0.5, .maxOnset = 0.02, .minDecay = 0.3};
    case Kind::Snare:
      return {.kind = "snare", .hold = 0.5, .minMidShare = 0.3, .minHighShare = 0.15,
              .maxOnset = 0.02, .maxDecay = 0.5};
    case Kind::Sweep:
      return {.kind = "sweep", .minSweep = 1.5};
    case Kind::Effect:
      return {.kind = "effect", .minDecay = 0.5};
    case Kind::Wash:
      return {.kind = "wash", .hold = 2.0, .minRise = 0.25, .minHeld = 0.2};
    case Kind::Bass:
      return {.kind = "bass", .note = 36, .minBassShare = 0.4, .maxOnset = 0.05, .minHeld = 0.12};
    case Kind::Bowed:
      return {.kind = "bowed", .minRise = 0.05, .minHeld = 0.3};
    case Kind::Pluck:
      return {.kind = "pluck", .maxOnset = 0.02, .minDecay = 0.1, .maxDecay = 1.5, .maxHeld = 0.3};
    case Kind::Wind:
      return {.kind = "wind", .note = 69, .minRise = 0.02, .minHeld = 0.3};
    case Kind::Organ:
      return {.kind = "organ", .maxOnset = 0.05, .minHeld = 0.5};
    case Kind::Pad:
      return {.kind = "pad", .hold = 2.0, .minRise = 0.25, .minHeld = 0.3};
    case Kind::Lead:
      return {.kind = "lead", .maxOnset = 0.08, .minHeld = 0.12};
    case Kind::Echo:
      return {.kind = "echo", .maxOnset = 0.03, .minDecay = 0.4};
    case Kind::Bell:
      return {.kind = "bell", .note = 69, .maxOnset = 0.03, .minDecay = 0.3, .maxDecay = 3.0,
              .maxHeld = 0.6};
  }
  return {};
}

struct Section {
  int first;
  int last;
  Kind kind;
};

// Every program by number; the section titles play a sound of their section.
const Section kSections[] = {
    {0, 60, Kind::Kick},    {61, 61, Kind::Tom},       {62, 62, Kind::Kick},
    {63, 63, Kind::Cymbal}, {64, 64, Kind::ClosedHat}, {65, 65, Kind::OpenHat},
    {66, 66, Kind::Snare},  {67, 67, Kind::Sweep},     {68, 68, Kind::Effect},
    {69, 69, Kind::Sweep},  {70, 70, Kind::Wash},      {71, 80, Kind::Bass},
    {81, 81, Kind::Bowed},  {82, 82, Kind::Pluck},     {83, 84, Kind::Bowed},
    {85, 85, Kind::Pluck},  {86, 90, Kind::Wind},      {91, 91, Kind::Organ},
    {92, 98, Kind::Pad},    {99, 116, Kind::Lead},     {117, 117, Kind::Echo},
    {118, 123, Kind::Lead}, {124, 124, Kind::Sweep},   {125, 126, Kind::Bell},
    {127, 127, Kind::Lead}};

Kind KindOf(int program) {
  for (const Section& s : kSections) {
    if (program >= s.first && program <= s.last) return s.kind;
  }
  ADD_FAILURE() << "program " << program << " has no kind";
  return Kind::Lead;
}

std::string Describe(const Features& f) {
  char text[400];
  std::snprintf(text, sizeof text,
                "peak %.3f clip %.3f | <150 %.2f <500 %.2f mid %.2f >5k %.2f | onset %.3f s rise "
                "%.3f s decay %.3f s held %.2f | pitch fall %.2f sweep %.2f",
                f.peak, f.clipShare, f.lowShare, f.bassShare, f.midShare, f.highShare, f.onset,
                f.rise, f.decay, f.held, f.pitchFall, f.sweep);
  return text;
}

// One instance plays every program, as a musician changes programs on one instrument: loading it
// is what costs time. Each program is selected while the instrument is suspended: the reset that
// follows a suspend empties the delay lines and filters of the program before.
class FactoryProgramSoundTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    host_ = new VstHost;
    if (LoadInstrument(*host_)) host_->Start(kRate, kBlock);
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  static VstHost* host_;
};

VstHost* FactoryProgramSoundTest::host_ = nullptr;

}  // namespace

TEST_P(FactoryProgramSoundTest, SoundsAsItsNameSays) {
  const int program = GetParam();
  const Rule rule = RuleFor(KindOf(program));

  ASSERT_TRUE(host_->IsLoaded()) << host_->LastError();
  VstHost& host = *host_;
  host.Suspend();
  host.SetProgram(program);
  host.Resume();
  ASSERT_EQ(host.GetProgram(), program);
  const std::string name = host.ProgramNameIndexed(program).text;
  const double clipLevel = host.GetParameter(P::kLimitOutput) > 0.0f ? 0.98777 : 3.1622777;

  const std::int64_t start = host.SamplePosition();
  const auto on = start + static_cast<std::int64_t>(kLeadIn * kRate);
  const auto off = on + static_cast<std::int64_t>(rule.hold * kRate);
  host.Schedule(NoteEvent(on, rule.note, kVelocity));
  host.Schedule(NoteEvent(off, rule.note, 0));
  std::vector<std::vector<double>> out;
  ASSERT_TRUE(host.Render(off - start + static_cast<std::int64_t>(kTail * kRate),
                          Precision::Float64, out));
  ASSERT_EQ(out.size(), 2u);

  const Features f = Measure(out, clipLevel, rule.hold);
  SCOPED_TRACE(std::to_string(program) + " \"" + name + "\" as " + rule.kind + ": " + Describe(f));
  ASSERT_TRUE(f.finite);
  ASSERT_GT(f.peak, 0.01) << "silent";
  EXPECT_LT(f.clipShare, 0.2) << "pinned to the clip level";

  const auto atLeast = [](double value, double limit, const char* what) {
    if (limit > 0.0) {
      EXPECT_GE(value, limit) << what;
    }
  };
  const auto atMost = [](double value, double limit, const char* what) {
    if (limit > 0.0) {
      EXPECT_LE(value, limit) << what;
    }
  };
  atLeast(f.lowShare, rule.minLowShare, "energy below 150 Hz");
  atLeast(f.bassShare, rule.minBassShare, "energy below 500 Hz");
  atLeast(f.midShare, rule.minMidShare, "energy from 150 Hz to 5 kHz");
  atLeast(f.highShare, rule.minHighShare, "energy above 5 kHz");
  atLeast(f.rise, rule.minRise, "rise time to 90 %");
  atMost(f.onset, rule.maxOnset, "onset time to half level");
  atLeast(f.decay, rule.minDecay, "decay to -20 dB");
  atMost(f.decay, rule.maxDecay, "decay to -20 dB");
  atLeast(f.held, rule.minHeld, "level held at the end of the note");
  atMost(f.held, rule.maxHeld, "level held at the end of the note");
  atLeast(f.pitchFall, rule.minPitchFall, "pitch fall of the body");
  atLeast(f.sweep, rule.minSweep, "spectral sweep");
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, FactoryProgramSoundTest, ::testing::Range(0, 128));

// ---- The bank as a whole: every program at full velocity, measured against the others.

// Programs whose values were published with the instrument keep them (0-6, 14, 99, 100, 109,
// 111, 112, 127); the bank's requirements on decay and level are the others' to meet, and the
// published ones still count in their section's median.
bool KeepsItsFirstDesign(int program) {
  return program <= 6 || program == 14 || program == 99 || program == 100 || program == 109 ||
         program == 111 || program == 112 || program == 127;
}

// The programs' sections, as the menu titles divide them; loudness is compared within each.
struct BankSection {
  const char* name;
  int first, last;
};
constexpr BankSection kBankSections[] = {{"kicks", 0, 60},    {"drums and effects", 61, 70},
                                         {"basses", 71, 80},  {"strings", 81, 85},
                                         {"winds", 86, 91},   {"pads", 92, 98},
                                         {"synthesisers", 99, 127}};

bool IsPad(int program) { return program >= 92 && program <= 98; }
bool IsKick(int program) { return program <= 60 && program != 62; }
// Drums whose sound must not depend on how long the key is held.
bool IsDrum(int program) { return program <= 66; }

// Biquad in direct form I, coefficients normalised by a0.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  double Next(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The two stages of the K weighting of loudness metering, designed for kRate.
std::pair<Biquad, Biquad> KWeighting() {
  const double pi = std::numbers::pi;
  double w = 2.0 * pi * 1681.9744509555319 / kRate;
  double alpha = std::sin(w) / (2.0 * 0.7071752369554193);
  const double a = std::pow(10.0, 3.99984385397 / 40.0);
  const double c = std::cos(w), r = 2.0 * std::sqrt(a) * alpha;
  double a0 = (a + 1.0) - (a - 1.0) * c + r;
  const Biquad shelf{a * ((a + 1.0) + (a - 1.0) * c + r) / a0,
                     -2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0,
                     a * ((a + 1.0) + (a - 1.0) * c - r) / a0,
                     2.0 * ((a - 1.0) - (a + 1.0) * c) / a0,
                     ((a + 1.0) - (a - 1.0) * c - r) / a0};
  w = 2.0 * pi * 38.13547087613982 / kRate;
  alpha = std::sin(w) / (2.0 * 0.5003270373253953);
  a0 = 1.0 + alpha;
  const double cw = std::cos(w);
  const Biquad highPass{(1.0 + cw) / 2.0 / a0, -(1.0 + cw) / a0, (1.0 + cw) / 2.0 / a0,
                        -2.0 * cw / a0, (1.0 - alpha) / a0};
  return {shelf, highPass};
}

// Loudness of the loudest 400 ms (100 ms steps), K weighted, in LUFS.
double LoudestLoudness(const std::vector<std::vector<double>>& out) {
  std::vector<double> power(out[0].size(), 0.0);
  for (const auto& channel : out) {
    auto [shelf, highPass] = KWeighting();
    for (std::size_t i = 0; i < channel.size(); ++i) {
      const double y = highPass.Next(shelf.Next(channel[i]));
      power[i] += y * y;
    }
  }
  const auto window = static_cast<std::size_t>(0.4 * kRate);
  const auto hop = static_cast<std::size_t>(0.1 * kRate);
  double best = 1e-30;
  for (std::size_t start = 0; start + window <= power.size(); start += hop) {
    double sum = 0.0;
    for (std::size_t i = start; i < start + window; ++i) sum += power[i];
    best = std::max(best, sum / static_cast<double>(window));
  }
  return -0.691 + 10.0 * std::log10(best);
}

constexpr int kBands = 40;
constexpr double kFloorDb = -60.0;
constexpr std::size_t kSpectrogramHop = 882;  // 20 ms
constexpr std::size_t kSpectrogramFft = 2048;

// Band of each FFT bin on 40 log-spaced bands from 20 Hz to 20 kHz; -1 outside them. A band
// too narrow to hold a bin takes the bin nearest its centre.
const std::vector<std::vector<std::size_t>>& BandBins() {
  static const std::vector<std::vector<std::size_t>> bins = [] {
    std::vector<std::vector<std::size_t>> b(kBands);
    for (int band = 0; band < kBands; ++band) {
      const double lo = 20.0 * std::pow(1000.0, band / double(kBands));
      const double hi = 20.0 * std::pow(1000.0, (band + 1) / double(kBands));
      for (std::size_t k = 1; k < kSpectrogramFft / 2; ++k) {
        const double f = BinHz(k, kSpectrogramFft);
        if (f >= lo && f < hi) b[band].push_back(k);
      }
      if (b[band].empty())
        b[band].push_back(static_cast<std::size_t>(std::lround(std::sqrt(lo * hi) *
                                                                kSpectrogramFft / kRate)));
    }
    return b;
  }();
  return bins;
}

// Band powers of 20 ms frames of the mono sum (linear).
std::vector<std::array<double, kBands>> BandPowers(const std::vector<std::vector<double>>& out) {
  std::vector<double> mono(out[0].size());
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5 * (out[0][i] + out[1][i]);
  std::vector<std::array<double, kBands>> frames;
  for (std::size_t start = 0; start + kSpectrogramFft <= mono.size(); start += kSpectrogramHop) {
    const std::vector<double> power = PowerSpectrum(mono, start, kSpectrogramFft, kSpectrogramFft);
    std::array<double, kBands> bands{};
    for (int band = 0; band < kBands; ++band)
      for (std::size_t k : BandBins()[band]) bands[band] += power[k];
    frames.push_back(bands);
  }
  return frames;
}

// Level-normalised spectrogram in dB: 0 at the loudest cell, clipped at -60 dB.
using Spectrogram = std::vector<std::array<double, kBands>>;
Spectrogram ToSpectrogram(const std::vector<std::array<double, kBands>>& powers) {
  double top = 1e-30;
  for (const auto& frame : powers)
    for (double p : frame) top = std::max(top, p);
  Spectrogram db(powers.size());
  for (std::size_t f = 0; f < powers.size(); ++f)
    for (int b = 0; b < kBands; ++b)
      db[f][b] = std::max(kFloorDb, 10.0 * std::log10(std::max(powers[f][b], 1e-300) / top));
  return db;
}

// Mean difference in dB over the frames in which either of the two sounds.
double SpectrogramDistance(const Spectrogram& a, const Spectrogram& b) {
  const std::size_t n = std::min(a.size(), b.size());
  double sum = 0.0;
  std::size_t cells = 0;
  for (std::size_t f = 0; f < n; ++f) {
    bool sounding = false;
    for (int k = 0; k < kBands; ++k) sounding |= a[f][k] > kFloorDb || b[f][k] > kFloorDb;
    if (!sounding) continue;
    for (int k = 0; k < kBands; ++k) sum += std::fabs(a[f][k] - b[f][k]);
    cells += kBands;
  }
  return cells ? sum / static_cast<double>(cells) : 0.0;
}

struct BankMeasure {
  std::string name;
  double peak = 0.0;
  std::size_t clipped = 0;  // samples at the clip level
  double loudness = 0.0;    // LUFS, loudest 400 ms
  double sideToMid = 0.0;   // dB
  double above300 = 0.0;    // energy share above 300 Hz
  double decay = 0.0;       // s from the loudest frame to -20 dB
  double lowShare = 0.0, midShare = 0.0, highShare = 0.0;
  double bodyHz = 0.0;        // body pitch 60 ms after the note on
  double bodyHzUp = 0.0;      // the same, a fifth higher up the keyboard
  double shortNoteDb = 0.0;   // energy of a 10 ms note against the long one
  double shortDecay = 0.0;    // decay after a 10 ms note
  double centroidRatio = 1.0; // spectral centroid an octave up against the note's own
  Spectrogram spectrogram;
  Spectrogram commonSpectrogram;  // ours only: every one on the same key, see kCommonNote
};

// Programs of two sections never share their notes above; on one key for all, a kick that plays
// like the snare or a flute like the violin shows.
constexpr int kCommonNote = 60;
constexpr double kCommonHold = 0.5;

std::vector<int> NotesFor(int program) {
  const Rule rule = RuleFor(KindOf(program));
  if (IsPad(program)) return {48, 55, 60, 64};
  return {rule.note};
}

double HoldFor(int program) { return IsDrum(program) ? 1.0 : RuleFor(KindOf(program)).hold; }

std::vector<std::vector<double>> Play(VstHost& host, int program, const std::vector<int>& notes,
                                      double hold, double tail, double* clipLevel,
                                      int velocity = 127) {
  host.Suspend();
  host.SetProgram(program);
  host.Resume();
  if (clipLevel) *clipLevel = host.GetParameter(P::kLimitOutput) > 0.0f ? 0.98777 : 3.1622777;
  const std::int64_t start = host.SamplePosition();
  const auto on = start + static_cast<std::int64_t>(kLeadIn * kRate);
  const auto off = on + static_cast<std::int64_t>(hold * kRate);
  for (int note : notes) {
    host.Schedule(NoteEvent(on, note, velocity));
    host.Schedule(NoteEvent(off, note, 0));
  }
  host_test::Channels out = host_test::Render(host, off - start + static_cast<std::int64_t>(tail * kRate));
  for (auto& channel : out)
    channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(on - start));
  return out;
}

double Energy(const std::vector<std::vector<double>>& out) {
  double sum = 0.0;
  for (const auto& channel : out)
    for (double v : channel) sum += v * v;
  return sum;
}

// Every program rendered and measured once per process.
const std::vector<BankMeasure>& Bank() {
  static const std::vector<BankMeasure> bank = [] {
    std::vector<BankMeasure> measures(128);
    VstHost host;
    EXPECT_TRUE(LoadInstrument(host));
    host.Start(kRate, kBlock);
    for (int program = 0; program < 128; ++program) {
      // Noise and random phases draw from a generator per thread: each program plays on a
      // thread of its own, so that its take does not depend on what played before it.
      std::thread([&, program] {
        BankMeasure& m = measures[static_cast<std::size_t>(program)];
        m.name = host.ProgramNameIndexed(program).text;
        // A voice's smoothers carry over from note to note: one brief note first brings them to
        // this program's values, as playing it for a moment would.
        Play(host, program, NotesFor(program), 0.01, 1.0, nullptr);
        double clipLevel = 0.0;
        const double hold = HoldFor(program);
        std::vector<std::vector<double>> brief;
        if (IsDrum(program))
          brief = Play(host, program, NotesFor(program), 0.01, hold + kTail - 0.01, nullptr);
        const auto out = Play(host, program, NotesFor(program), hold, kTail, &clipLevel);
        for (const auto& channel : out)
          for (double v : channel) {
            m.peak = std::max(m.peak, std::fabs(v));
            m.clipped += std::fabs(v) >= clipLevel;
          }
        m.loudness = LoudestLoudness(out);
        double mid = 0.0, side = 0.0;
        for (std::size_t i = 0; i < out[0].size(); ++i) {
          mid += 0.25 * (out[0][i] + out[1][i]) * (out[0][i] + out[1][i]);
          side += 0.25 * (out[0][i] - out[1][i]) * (out[0][i] - out[1][i]);
        }
        m.sideToMid = 10.0 * std::log10(std::max(side, 1e-30) / std::max(mid, 1e-30));
        const auto powers = BandPowers(out);
        double total = 0.0, high = 0.0;
        for (const auto& frame : powers)
          for (int b = 0; b < kBands; ++b) {
            total += frame[b];
            if (20.0 * std::pow(1000.0, b / double(kBands)) >= 300.0) high += frame[b];
          }
        m.above300 = total > 0.0 ? high / total : 0.0;
        m.spectrogram = ToSpectrogram(powers);
        if (!KeepsItsFirstDesign(program) && (program <= 70 || program >= 81))
          m.commonSpectrogram =
              ToSpectrogram(BandPowers(Play(host, program, {kCommonNote}, kCommonHold, 1.0,
                                            nullptr)));
        // The features of the per-program test, on this take (it expects its lead-in).
        std::vector<std::vector<double>> padded = out;
        for (auto& channel : padded)
          channel.insert(channel.begin(), static_cast<std::size_t>(kLeadIn * kRate), 0.0);
        const Features f = Measure(padded, clipLevel, hold);
        m.decay = f.decay;
        m.lowShare = f.lowShare;
        m.midShare = f.midShare;
        m.highShare = f.highShare;
        std::vector<double> mono(out[0].size());
        for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5 * (out[0][i] + out[1][i]);
        const auto at60ms = static_cast<std::size_t>(0.06 * kRate);
        if (IsKick(program)) {
          m.bodyHz = BodyPitch(mono, at60ms);
          const auto up = Play(host, program, {NotesFor(program)[0] + 7}, 0.3, 1.0, nullptr);
          std::vector<double> upMono(up[0].size());
          for (std::size_t i = 0; i < upMono.size(); ++i) upMono[i] = 0.5 * (up[0][i] + up[1][i]);
          m.bodyHzUp = BodyPitch(upMono, at60ms);
        }
        if (IsDrum(program)) {
          m.shortNoteDb = 10.0 * std::log10(std::max(Energy(brief), 1e-30) / Energy(out));
          padded = brief;
          for (auto& channel : padded)
            channel.insert(channel.begin(), static_cast<std::size_t>(kLeadIn * kRate), 0.0);
          m.shortDecay = Measure(padded, clipLevel, 0.05).decay;
          const auto octave = Play(host, program, {NotesFor(program)[0] + 12}, 0.01,
                                   hold + kTail - 0.01, nullptr);
          std::vector<double> a(brief[0].size()), b(octave[0].size());
          for (std::size_t i = 0; i < a.size(); ++i) a[i] = brief[0][i] + brief[1][i];
          for (std::size_t i = 0; i < b.size(); ++i) b[i] = octave[0][i] + octave[1][i];
          const double ca = Centroid(a, 441, 20.0, 16000.0), cb = Centroid(b, 441, 20.0, 16000.0);
          m.centroidRatio = ca > 0.0 && cb > 0.0 ? cb / ca : 0.0;
        }
      }).join();
    }
    return measures;
  }();
  return bank;
}

const BankSection& SectionOf(int program) {
  for (const BankSection& s : kBankSections)
    if (program >= s.first && program <= s.last) return s;
  return kBankSections[0];
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double Db(double x) { return 20.0 * std::log10(std::max(x, 1e-30)); }

TEST(FactoryBank, PeaksStayBelowMinusOneDbfsAndNothingReachesTheClipLevel) {
  const auto& bank = Bank();
  double loudest = 0.0;
  for (int p = 0; p < 128; ++p) {
    const BankMeasure& m = bank[static_cast<std::size_t>(p)];
    loudest = std::max(loudest, m.peak);
    EXPECT_LE(Db(m.peak), -1.0) << p << " \"" << m.name << "\"";
    EXPECT_EQ(m.clipped, 0u) << p << " \"" << m.name << "\"";
  }
  std::printf("loudest peak of the bank at velocity 127: %.2f dBFS\n", Db(loudest));
}

TEST(FactoryBank, LoudnessStaysWithinThreeDbOfItsSection) {
  const auto& bank = Bank();
  for (const BankSection& s : kBankSections) {
    std::vector<double> levels;
    for (int p = s.first; p <= s.last; ++p) levels.push_back(bank[static_cast<std::size_t>(p)].loudness);
    const double median = Median(levels);
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    std::printf("%-18s median %6.1f LUFS, from %+.1f to %+.1f dB\n", s.name, median,
                *lo - median, *hi - median);
    for (int p = s.first; p <= s.last; ++p) {
      if (KeepsItsFirstDesign(p)) continue;
      const BankMeasure& m = bank[static_cast<std::size_t>(p)];
      EXPECT_NEAR(m.loudness, median, 3.0) << p << " \"" << m.name << "\" in " << s.name;
    }
  }
}

// Programs any two of which may be closer than 8 dB, and the least they must still differ by:
// variants that a name makes of one sound, and designs published with the instrument that the
// bank keeps as they were published (they are never one sound under two names either).
struct CloseByDesign {
  std::vector<int> programs;
  double minDb;
  const char* why;
};
const CloseByDesign kCloseByDesign[] = {
    {{113, 114}, 0.5, "the major and the minor arpeggio of one sound"},
    {{111, 112}, 0.5, "the major and the minor arpeggio of one published sound"},
    {{0, 1, 2, 3, 4, 5, 6, 14}, 2.5, "published kicks"},
    {{99, 100, 109, 111, 112, 127}, 2.5, "published synthesisers"},
};

// The table's row that lets two programs be close, or nullptr.
const CloseByDesign* CloseByDesignFor(int a, int b) {
  for (const CloseByDesign& row : kCloseByDesign) {
    const auto has = [&](int p) {
      return std::find(row.programs.begin(), row.programs.end(), p) != row.programs.end();
    };
    if (has(a) && has(b)) return &row;
  }
  return nullptr;
}

// Spectrogram distance of every two programs played with the same notes.
std::vector<std::tuple<int, int, double>> ProgramDistances() {
  const auto& bank = Bank();
  std::vector<std::tuple<int, int, double>> distances;
  for (int a = 0; a < 128; ++a) {
    for (int b = a + 1; b < 128; ++b) {
      if (NotesFor(a) != NotesFor(b) || HoldFor(a) != HoldFor(b)) continue;
      distances.emplace_back(a, b,
                             SpectrogramDistance(bank[static_cast<std::size_t>(a)].spectrogram,
                                                 bank[static_cast<std::size_t>(b)].spectrogram));
    }
  }
  return distances;
}

// Every two programs played with the same notes sound apart; those the table allows closer are
// still no one sound under two names.
TEST(FactoryBank, EveryProgramIsAtLeast8DbFromEveryOther) {
  const auto& bank = Bank();
  std::tuple<int, int, double> nearest{0, 0, 1e9}, nearestInTable{0, 0, 1e9};
  int closeInTable = 0;
  for (const auto& [a, b, d] : ProgramDistances()) {
    const CloseByDesign* close = CloseByDesignFor(a, b);
    auto& record = close ? nearestInTable : nearest;
    if (d < std::get<2>(record)) record = {a, b, d};
    closeInTable += close && d < 8.0;
    EXPECT_GE(d, close ? close->minDb : 8.0)
        << a << " \"" << bank[static_cast<std::size_t>(a)].name << "\" and " << b << " \""
        << bank[static_cast<std::size_t>(b)].name << "\"" << (close ? ": " : "")
        << (close ? close->why : "");
  }
  std::printf("nearest two programs outside the table: %d and %d, %.1f dB apart; in the table: "
              "%d and %d, %.1f dB apart, %d pairs closer than 8 dB\n",
              std::get<0>(nearest), std::get<1>(nearest), std::get<2>(nearest),
              std::get<0>(nearestInTable), std::get<1>(nearestInTable),
              std::get<2>(nearestInTable), closeInTable);
}

// Sections a musician reaches into for the same part of a song: a kick that plays like the snare,
// or a harmonica like the violin or a lead, is one sound under two names. Their programs play on
// different keys above, so here they meet on one.
constexpr BankSection kRoles[] = {{"drums", 0, 70}, {"melodic instruments", 81, 91},
                                  {"melodic instruments", 99, 127}};

bool ShareARole(int a, int b) {
  for (const BankSection& r : kRoles)
    for (const BankSection& q : kRoles)
      if (std::string_view(r.name) == q.name && a >= r.first && a <= r.last && b >= q.first &&
          b <= q.last)
        return true;
  return false;
}

TEST(FactoryBank, OursOfOneRoleAreAtLeast8DbApartOnOneKey) {
  const auto& bank = Bank();
  std::tuple<int, int, double> nearest{0, 0, 1e9};
  for (int a = 0; a < 128; ++a) {
    for (int b = a + 1; b < 128; ++b) {
      if (KeepsItsFirstDesign(a) || KeepsItsFirstDesign(b) || !ShareARole(a, b) ||
          (NotesFor(a) == NotesFor(b) && HoldFor(a) == HoldFor(b)))
        continue;
      const double d = SpectrogramDistance(bank[static_cast<std::size_t>(a)].commonSpectrogram,
                                           bank[static_cast<std::size_t>(b)].commonSpectrogram);
      if (d < std::get<2>(nearest)) nearest = {a, b, d};
      EXPECT_GE(d, 8.0) << a << " \"" << bank[static_cast<std::size_t>(a)].name << "\" and "
                        << b << " \"" << bank[static_cast<std::size_t>(b)].name << "\" on key "
                        << kCommonNote;
    }
  }
  std::printf("nearest two of ours of one role on key %d: %d and %d, %.1f dB apart\n",
              kCommonNote, std::get<0>(nearest), std::get<1>(nearest), std::get<2>(nearest));
}

// A drum is struck: the length of the key press changes nothing (noise hits vary a little).
TEST(FactoryBank, DrumsPlayTheirWholeDecayWhateverTheNoteLength) {
  const auto& bank = Bank();
  for (int p = 0; p <= 66; ++p) {
    if (KeepsItsFirstDesign(p)) continue;
    const BankMeasure& m = bank[static_cast<std::size_t>(p)];
    EXPECT_NEAR(m.shortNoteDb, 0.0, 1.0) << p << " \"" << m.name << "\": a 10 ms note against 1 s";
  }
}

// Drums that a name calls a drum sound the same on every key; cymbals and hats ring on after a
// brief note.
TEST(FactoryBank, NamedDrumsKeepTheirPitchAndCymbalsRingOut) {
  const auto& bank = Bank();
  struct Case {
    int program;
    double minRing;  // s to -20 dB after a 10 ms note
  };
  const Case cases[] = {{62, 0.0}, {63, 0.6}, {64, 0.04}, {65, 0.2}, {66, 0.0}};
  for (const Case& c : cases) {
    const BankMeasure& m = bank[static_cast<std::size_t>(c.program)];
    EXPECT_NEAR(m.centroidRatio, 1.0, 0.1) << c.program << " \"" << m.name << "\" an octave up";
    EXPECT_GE(m.shortDecay, c.minRing) << c.program << " \"" << m.name << "\"";
  }
}

TEST(FactoryBank, KicksCoverWhatKickUsersReachFor) {
  const auto& bank = Bank();
  int shortKicks = 0, longKicks = 0, cleanSub = 0, punchyMid = 0, hard = 0, noisy = 0,
      following = 0;
  std::vector<double> pitches;
  for (int p = 0; p <= 60; ++p) {
    if (!IsKick(p)) continue;
    const BankMeasure& m = bank[static_cast<std::size_t>(p)];
    shortKicks += m.decay < 0.2;
    longKicks += m.decay > 0.5;
    cleanSub += m.lowShare > 0.9;
    punchyMid += m.decay < 0.35 && m.midShare > 0.2 && m.midShare < 0.45;
    hard += m.decay >= 0.3 && m.midShare >= 0.33;
    noisy += m.highShare > 0.03;
    const double ratio = m.bodyHz > 0.0 ? m.bodyHzUp / m.bodyHz : 0.0;
    if (std::fabs(ratio - std::pow(2.0, 7.0 / 12.0)) < 0.1) {
      ++following;
    } else if (m.bodyHz > 0.0) {
      pitches.push_back(m.bodyHz);
    }
  }
  std::sort(pitches.begin(), pitches.end());
  int distinctPitches = pitches.empty() ? 0 : 1;
  for (std::size_t i = 1; i < pitches.size(); ++i)
    distinctPitches += pitches[i] > pitches[i - 1] * 1.04;
  std::printf("kicks: %d short, %d long, %d clean sub, %d punchy mid, %d hard, %d with noise, "
              "%d following the key, %d fixed pitches\n",
              shortKicks, longKicks, cleanSub, punchyMid, hard, noisy, following,
              distinctPitches);
  EXPECT_GE(shortKicks, 5);
  EXPECT_GE(longKicks, 5);
  EXPECT_GE(cleanSub, 4);
  EXPECT_GE(punchyMid, 4);
  EXPECT_GE(hard, 8);
  EXPECT_GE(noisy, 4);
  EXPECT_GE(following, 4);
  EXPECT_GE(distinctPitches, 4);
}

TEST(FactoryBank, PadsAndWideSoundsAreStereo) {
  const auto& bank = Bank();
  for (int p = 92; p <= 98; ++p) {
    const BankMeasure& m = bank[static_cast<std::size_t>(p)];
    EXPECT_GT(m.sideToMid, -20.0) << p << " \"" << m.name << "\"";
  }
  // Strings and leads whose names promise width: ensembles, detuned, super saws, phased, sky.
  for (int p : {81, 101, 103, 104, 110, 118, 120}) {
    const BankMeasure& m = bank[static_cast<std::size_t>(p)];
    EXPECT_GT(m.sideToMid, -25.0) << p << " \"" << m.name << "\"";
  }
}

TEST(FactoryBank, BassesSpanSubToBright) {
  const auto& bank = Bank();
  int bright = 0, count = 0;
  for (int p = 71; p <= 80; ++p) {
    ++count;
    bright += bank[static_cast<std::size_t>(p)].above300 >= 0.1;
  }
  std::printf("basses with 10 %% or more of their energy above 300 Hz: %d of %d\n", bright, count);
  EXPECT_GE(3 * bright, count);
}

// ---- Ours across the keyboard: what a musician hears in the first minute of playing.

// Keys an octave apart over a program's playing range: a bass's own low range, everyone else's
// middle of the keyboard.
std::vector<int> KeyboardNotes(int program) {
  if (program >= 71 && program <= 80) return {24, 36, 48, 60};
  return {36, 48, 60, 72, 84};
}

constexpr double kEchoHold = 0.4;    // s the key is held for the echo, the click and the low end
constexpr double kEchoLimit = 8.0;   // s after the note off by which an echo has died by 60 dB
constexpr double kQuietFor = 2.0;    // s below -60 dB that end the take (the echoes are closer)
constexpr double kEchoFrame = 0.01;  // s
constexpr double kClickLimit = 20.0;  // dB, see ClickAtNoteOff

// Power (both channels) of kEchoFrame frames.
std::vector<double> FramePowers(const std::vector<std::vector<double>>& out) {
  const auto frame = static_cast<std::size_t>(kEchoFrame * kRate);
  std::vector<double> powers(out[0].size() / frame, 0.0);
  for (const auto& channel : out)
    for (std::size_t f = 0; f < powers.size(); ++f)
      for (std::size_t i = f * frame; i < (f + 1) * frame; ++i)
        powers[f] += channel[i] * channel[i];
  return powers;
}

// Seconds from `off` (a sample) to the end of the last frame within 60 dB of the loudest one.
double TimeTo60Db(const std::vector<double>& powers, std::size_t off) {
  const double top = *std::max_element(powers.begin(), powers.end());
  std::size_t last = 0;
  for (std::size_t f = 0; f < powers.size(); ++f)
    if (powers[f] >= 1e-6 * top) last = f + 1;
  return std::max(0.0, static_cast<double>(last) * kEchoFrame - static_cast<double>(off) / kRate);
}

// One note held kEchoHold s, then played on until it has stayed 60 dB below its loudest frame
// for kQuietFor s, or until kQuietFor s past the echo limit. Starts at the note on.
std::vector<std::vector<double>> PlayOut(VstHost& host, int program, int note) {
  auto out = Play(host, program, {note}, kEchoHold, kQuietFor, nullptr);
  const auto off = static_cast<std::size_t>(kEchoHold * kRate);
  const auto longest = off + static_cast<std::size_t>((kEchoLimit + kQuietFor) * kRate);
  std::vector<std::vector<double>> more;
  while (out[0].size() < longest &&
         static_cast<double>(out[0].size()) / kRate - kEchoHold -
                 TimeTo60Db(FramePowers(out), off) < kQuietFor) {
    EXPECT_TRUE(host.Render(static_cast<std::int64_t>(0.5 * kRate), Precision::Float64, more));
    for (std::size_t c = 0; c < out.size(); ++c)
      out[c].insert(out[c].end(), more[c].begin(), more[c].end());
  }
  return out;
}

// A note off that ends the sound within a few milliseconds is heard as a click. Measured on the
// first difference (a high-pass that keeps a tone and drops a slow offset, so that an offset
// left behind by a cut shows as well): its power over the 25 ms before the note off against 2
// to 27 ms after it (25 ms hold a period of the lowest body, so that the sparse edges of a low
// pulse do not decide), in dB, on the channel that falls most. A release to -60 dB within
// 30 ms falls about 15 dB there, one within 10 ms about 27 dB. Counted only where the sound is
// still within 30 dB of its loudest frame at the note off (0 otherwise): a cut far down its
// tail is not heard.
double ClickAtNoteOff(const std::vector<std::vector<double>>& out, std::size_t off) {
  const auto ms = static_cast<std::size_t>(0.001 * kRate);
  const std::vector<double> powers = FramePowers(out);
  const double top = *std::max_element(powers.begin(), powers.end());
  double held = 0.0;
  for (const auto& x : out)
    for (std::size_t i = off - 5 * ms; i < off; ++i) held += x[i] * x[i];
  held *= kEchoFrame / 0.005;
  if (held < 1e-3 * top) return 0.0;
  const auto stepPower = [&](const std::vector<double>& x, std::size_t from) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + 25 * ms; ++i)
      sum += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    return std::max(sum, 1e-30);
  };
  double worst = 0.0;
  for (const auto& x : out)
    worst = std::max(
        worst, 10.0 * std::log10(stepPower(x, off - 25 * ms) / stepPower(x, off + 2 * ms)));
  return worst;
}

// Share of the energy below 25 Hz, over the whole take (which starts and ends in silence, so
// that one transform without a window holds it exactly).
double ShareBelow25Hz(const std::vector<std::vector<double>>& out) {
  std::size_t n = 1;
  while (n < out[0].size()) n <<= 1;
  double low = 0.0, total = 0.0;
  for (const auto& channel : out) {
    std::vector<std::complex<double>> buffer(n, 0.0);
    std::copy(channel.begin(), channel.end(), buffer.begin());
    Fft(buffer);
    for (std::size_t k = 0; k <= n / 2; ++k) {
      const double p = std::norm(buffer[k]);
      total += p;
      if (BinHz(k, n) < 25.0) low += p;
    }
  }
  return total > 0.0 ? low / total : 0.0;
}

std::vector<int> OurPrograms() {
  std::vector<int> ours;
  for (int p = 0; p < 128; ++p)
    if (!KeepsItsFirstDesign(p)) ours.push_back(p);
  return ours;
}

struct KeyboardTake {
  std::string name;
  std::vector<int> notes;
  std::vector<double> levels, peaks;  // LUFS and dBFS, one per note
  double soft = 0.0;                  // dBFS
  double t60 = 0.0, click = 0.0, below25 = 0.0;
};

// Played as a musician tries a program: up and down the keyboard at full velocity, softly, and
// one note left to ring out. In a fresh instance on a thread of its own, so that neither the
// LFOs' phases nor the noise depend on what played before.
KeyboardTake PlayAcrossTheKeyboard(int program) {
  KeyboardTake take;
  std::thread([&] {
    VstHost host;
    EXPECT_TRUE(LoadInstrument(host));
    if (!host.IsLoaded()) return;
    host.Start(kRate, kBlock);
    take.name = host.ProgramNameIndexed(program).text;
    // The voice's smoothers start from the defaults; a brief note brings them here.
    Play(host, program, {60}, 0.01, 0.5, nullptr);
    take.notes = KeyboardNotes(program);
    for (int note : take.notes) {
      const auto out = Play(host, program, {note}, HoldFor(program), 0.3, nullptr);
      take.levels.push_back(LoudestLoudness(out));
      take.peaks.push_back(Db(Peak(out)));
    }
    const int note = NotesFor(program)[0];
    take.soft = Db(Peak(Play(host, program, {note}, HoldFor(program), 0.3, nullptr, 20)));
    const auto out = PlayOut(host, program, note);
    const auto off = static_cast<std::size_t>(kEchoHold * kRate);
    take.t60 = TimeTo60Db(FramePowers(out), off);
    take.click = ClickAtNoteOff(out, off);
    take.below25 = ShareBelow25Hz(out);
  }).join();
  return take;
}

class OurProgramTest : public ::testing::TestWithParam<int> {};

TEST_P(OurProgramTest, PlaysEvenlyAndCleanlyAcrossTheKeyboard) {
  const int program = GetParam();
  const KeyboardTake take = PlayAcrossTheKeyboard(program);
  ASSERT_EQ(take.levels.size(), take.notes.size());
  SCOPED_TRACE(std::to_string(program) + " \"" + take.name + "\"");
  std::string levels;
  for (std::size_t i = 0; i < take.notes.size(); ++i) {
    char text[64];
    std::snprintf(text, sizeof text, " %d: %.1f LUFS peak %.1f dBFS;", take.notes[i],
                  take.levels[i], take.peaks[i]);
    levels += text;
    EXPECT_LE(take.peaks[i], -1.0) << "peak at note " << take.notes[i] << " velocity 127";
  }
  const auto [quietest, loudest] = std::minmax_element(take.levels.begin(), take.levels.end());
  EXPECT_LE(*loudest - *quietest, 10.0) << "level across the keyboard:" << levels;
  EXPECT_GT(take.soft, -60.0) << "peak at velocity 20";
  EXPECT_LE(take.t60, kEchoLimit) << "s to -60 dB after the note off";
  EXPECT_LT(take.click, kClickLimit) << "dB the level falls within 7 ms of the note off";
  EXPECT_LT(take.below25, 0.05) << "share of the energy below 25 Hz";
  std::printf("%3d %-28s keys%s soft %.1f dBFS | t60 %.2f s click %.1f dB below 25 Hz %.3f\n",
              program, take.name.c_str(), levels.c_str(), take.soft, take.t60, take.click,
              take.below25);
}

INSTANTIATE_TEST_SUITE_P(Ours, OurProgramTest, ::testing::ValuesIn(OurPrograms()));

// ---- Program changes: a change of program is no sound of its own.

TEST(FactoryProgramChange, SelectingAProgramWhileNothingPlaysStaysSilent) {
  VstHost host;
  ASSERT_TRUE(LoadInstrument(host));
  host.Start(kRate, kBlock);
  std::vector<std::vector<double>> out;
  ASSERT_TRUE(host.Render(static_cast<std::int64_t>(0.2 * kRate), Precision::Float64, out));
  // Every program after the one before it, then the curves that differ most at their centre.
  std::vector<int> order;
  for (int p = 1; p < 128; ++p) order.push_back(p);
  for (int p : {34, 44, 45, 23, 38, 35, 0, 34, 44}) order.push_back(p);
  int previous = 0;
  for (int program : order) {
    host.SetProgram(program);
    ASSERT_TRUE(host.Render(static_cast<std::int64_t>(0.03 * kRate), Precision::Float64, out));
    EXPECT_LE(Peak(out), std::pow(10.0, -90.0 / 20.0)) << previous << " -> " << program;
    previous = program;
  }
}

// A change while the host plays and a kick's key is still held, its body long decayed: the
// 30 ms after the change hold no more than the same note gives there in either program alone.
TEST(FactoryProgramChange, SelectingAProgramWhileAKeyIsHeldAddsNoPulse) {
  const std::pair<int, int> changes[] = {{34, 44}, {44, 45}, {23, 38}, {35, 34}, {0, 45}};
  const auto onAt = static_cast<std::int64_t>(0.2 * kRate);
  const auto changeAt = onAt + static_cast<std::int64_t>(1.2 * kRate);
  const auto window = static_cast<std::int64_t>(0.03 * kRate);
  for (const auto& [from, to] : changes) {
    const auto afterChange = [&](int first, int second) {
      VstHost host;
      EXPECT_TRUE(LoadInstrument(host));
      host.Start(kRate, kBlock);
      host.SetProgram(first);
      host.Schedule(ScheduledEvent{onAt, 0x90, 36, 110});
      host_test::Channels out = host_test::Render(host, changeAt);
      host.SetProgram(second);
      EXPECT_TRUE(host.Render(window, Precision::Float64, out));
      return Peak(out);
    };
    const double changed = afterChange(from, to);
    const double notes = std::max(afterChange(from, from), afterChange(to, to));
    EXPECT_LE(changed, notes + std::pow(10.0, -90.0 / 20.0))
        << from << " -> " << to << ": " << 20.0 * std::log10(changed) << " dB against "
        << 20.0 * std::log10(notes) << " dB";
  }
}

// The measuring itself, on signals whose features are known.
TEST(FactoryProgramSoundMeasure, KnownSignalsGiveTheirFeatures) {
  const auto lead = static_cast<std::size_t>(kLeadIn * kRate);
  const auto length = lead + static_cast<std::size_t>(2.0 * kRate);
  const auto render = [&](auto sample) {
    std::vector<std::vector<double>> out(2, std::vector<double>(length, 0.0));
    for (std::size_t i = lead; i < length; ++i) {
      const double t = static_cast<double>(i - lead) / kRate;
      out[0][i] = out[1][i] = sample(t);
    }
    return out;
  };
  const double pi = std::numbers::pi;

  // A 50 Hz body falling from 200 Hz, dying within about 0.3 s.
  double phase = 0.0;
  const Features kick = Measure(render([&](double t) {
                                  phase += 2.0 * pi * (50.0 + 150.0 * std::exp(-t / 0.03)) / kRate;
                                  return 0.8 * std::exp(-t / 0.12) * std::sin(phase);
                                }),
                                0.98777, 0.6);
  EXPECT_GT(kick.lowShare, 0.6) << Describe(kick);
  EXPECT_GT(kick.pitchFall, 1.5) << Describe(kick);
  EXPECT_NEAR(kick.decay, 0.12 * std::log(10.0), 0.02) << Describe(kick);
  EXPECT_LT(kick.onset, 0.01);
  EXPECT_LT(kick.rise, 0.01);
  EXPECT_EQ(kick.clipShare, 0.0);

  // The same body driven hard into saturation: its harmonics reach up to 1 kHz, its fall stays.
  phase = 0.0;
  const Features driven =
      Measure(render([&](double t) {
                phase += 2.0 * pi * (50.0 + 150.0 * std::exp(-t / 0.03)) / kRate;
                return 0.8 * std::tanh(8.0 * std::exp(-t / 0.12) * std::sin(phase));
              }),
              0.98777, 0.6);
  EXPECT_GT(driven.pitchFall, 1.5) << Describe(driven);

  // An 8 kHz tone clipped into a square at the clip level.
  const auto square = [&](double t) {
    return std::sin(2.0 * pi * 8000.0 * t) >= 0.0 ? 0.98777 : -0.98777;
  };
  const Features tone = Measure(render(square), 0.98777, 1.0);
  EXPECT_GT(tone.highShare, 0.8) << Describe(tone);
  EXPECT_GT(tone.clipShare, 0.9) << Describe(tone);

  // A 440 Hz tone swelling over half a second, then held.
  const Features swell =
      Measure(render([&](double t) {
                return std::min(1.0, t / 0.5) * 0.5 * std::sin(2.0 * pi * 440.0 * t);
              }),
              0.98777, 1.0);
  EXPECT_NEAR(swell.onset, 0.25, 0.03) << Describe(swell);
  EXPECT_NEAR(swell.rise, 0.45, 0.03) << Describe(swell);
  EXPECT_GT(swell.held, 0.95) << Describe(swell);
  EXPECT_GT(swell.midShare, 0.95) << Describe(swell);
  EXPECT_LT(swell.sweep, 1.05) << Describe(swell);

  // A tone gliding from 4 kHz down to 500 Hz within 0.4 s.
  phase = 0.0;
  const Features glide =
      Measure(render([&](double t) {
                phase += 2.0 * pi * (500.0 + 3500.0 * std::max(0.0, 1.0 - t / 0.4)) / kRate;
                return 0.5 * std::sin(phase);
              }),
              0.98777, 1.0);
  EXPECT_GT(glide.sweep, 4.0) << Describe(glide);
}
