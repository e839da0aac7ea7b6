/*
 * Checks FilterUnit, a stereo unit that drives its input through a saturator and filters it along
 * two paths. Each path uses one design chosen from a fixed set by a type value, and a smoothed
 * balance cross-fades the two paths. Cutoff, resonance and glide speed reach the current design of
 * each path, and a bypass fades to the driven input. Units with the same settings fed the same
 * signal agree sample for sample. So many tests check an output as a weighted sum of other units'
 * outputs, or as drive followed by filtering.
 */
#include "effects/FilterUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/StereoBuffer.h"
#include "effects/DistortionDataProvider.h"
#include "platform/dsp/Filter.h"
#include "tests/unit/effects/SineProbe.h"

namespace {

using Quarnholt::DistortionDataProvider;
using Quarnholt::FilterUnit;
using Quarnholt::Saturator;

// Built on first call and shared by every rig and reference saturator, so all curves come from one
// bank.
const DistortionDataProvider& Bank() {
  static const DistortionDataProvider bank;
  return bank;
}

// A unit as the plug-in object sets it up: designs built, 44.1 kHz, reset.
struct Rig {
  FilterUnit unit;
  // Defaults to 1024 frames of scratch, with ResetFilters last after the designs, rate and block
  // size are set.
  explicit Rig(int blockFrames = 1024) {
    unit.InitFilters(Bank());
    unit.SetSampleRate(44100.0);
    unit.SetBlockSize(blockFrames);
    unit.ResetFilters();
  }
};

// A deterministic broadband test signal (left and right differ).
std::vector<double> Signal(int n, int seed) {
  std::vector<double> s(n);
  // The same generator as the equaliser tests with a different start state; samples stay within
  // ±0.7.
  unsigned state = 12345u + static_cast<unsigned>(seed);
  for (int i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    s[i] = 0.4 * std::sin(0.013 * i) + 0.3 * ((state >> 8) % 2001 / 1000.0 - 1.0);
  }
  return s;
}

// Runs left/right through the unit in blocks of blockFrames; returns the output (left then
// right appended).
std::vector<double> RunBlocks(FilterUnit& unit, const std::vector<double>& left,
                        const std::vector<double>& right, int blockFrames) {
  // The last block takes the remainder: 300 frames in blocks of 256 run as 256 and 44.
  const int n = static_cast<int>(left.size());
  StereoBuffer io;
  io.Grow(blockFrames);
  std::vector<double> out(2 * n);
  for (int start = 0; start < n; start += blockFrames) {
    const int count = std::min(blockFrames, n - start);
    std::copy(left.begin() + start, left.begin() + start + count, io.left);
    std::copy(right.begin() + start, right.begin() + start + count, io.right);
    unit.Process(io, count);
    std::copy(io.left, io.left + count, out.begin() + start);
    std::copy(io.right, io.right + count, out.begin() + n + start);
  }
  return out;
}

void ProcessSilence(FilterUnit& unit, int frames) {
  // Zeros in 512-frame blocks advance glides and smoothers without adding signal; the output is
  // discarded.
  const std::vector<double> zeros(frames, 0.0);
  RunBlocks(unit, zeros, zeros, 512);
}

double StoredById(const Dsp::Filter* design, int id) {
  return design->GetParam(design->FindParamIndex(id));
}

// Formats to one decimal place so cutoffs compare as text, e.g. 469.5Hz, without needing an exact
// floating-point match.
std::string Caption(double hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1lfHz", hz);
  return text;
}

// Type indices map to fixed short and long names. An out-of-range index clamps to the nearest end,
// so 7 gives the last filter-1 name and -1 gives the first filter-2 name.
TEST(FilterUnitTypes, NamesAndTheSpellingsAPresetMayUse) {
  const char* shortNames1[] = {"RBJ-LP", "RBJ-HP", "RBJ-BP1", "RBJ-BS"};
  const char* longNames1[] = {"RBJ LowPass", "RBJ HighPass", "RBJ BandPass 1", "RBJ BandStop"};
  const char* shortNames2[] = {"CH-HP12", "CH-HP24", "CH-LP12", "CH-LP24", "BW-BP12", "BW-BS12"};
  const char* longNames2[] = {"Chebyshev HighPass 12dB", "Chebyshev HighPass 24dB",
                              "Chebyshev LowPass 12dB",  "Chebyshev LowPass 24dB",
                              "Butterworth BandPass 12dB", "Butterworth BandStop 12dB"};
  for (int t = 0; t < Quarnholt::kFilter1TypeCount; ++t) {
    EXPECT_STREQ(Quarnholt::Filter1TypeShortName(t), shortNames1[t]);
    EXPECT_STREQ(Quarnholt::Filter1TypeLongName(t), longNames1[t]);
    EXPECT_EQ(Quarnholt::Filter1TypeFromName(longNames1[t]), t);
  }
  for (int t = 0; t < Quarnholt::kFilter2TypeCount; ++t) {
    EXPECT_STREQ(Quarnholt::Filter2TypeShortName(t), shortNames2[t]);
    EXPECT_STREQ(Quarnholt::Filter2TypeLongName(t), longNames2[t]);
    EXPECT_EQ(Quarnholt::Filter2TypeFromName(longNames2[t]), t);
  }
  EXPECT_STREQ(Quarnholt::Filter1TypeShortName(7), "RBJ-BS");  // out of range: clamped
  EXPECT_STREQ(Quarnholt::Filter2TypeLongName(-1), "Chebyshev HighPass 12dB");

  // Name lookup is exact and case-sensitive. Filter 1 takes the RBJ short names, with RBJ-BP and
  // RBJ-BP1 both meaning type 2. Filter 2 takes spellings such as LP 24dB but not its own CH- and
  // BW- short names. Anything unmatched gives type 0, including a trailing space or an empty
  // string.
  struct Case {
    int filter;
    const char* name;
    int type;
  };
  const Case cases[] = {
      {1, "RBJ-HP", 1},   {1, "RBJ-BP", 2},   {1, "RBJ-BP1", 2},   {1, "RBJ-BS", 3},
      {1, "rbj-hp", 0},   {1, "RBJ-HP ", 0},  {1, "", 0},          {2, "HP 24dB", 1},
      {2, "LP 12dB", 2},  {2, "LP 24dB", 3},  {2, "BP 12dB", 4},   {2, "BS 12dB", 5},
      {2, "CH-LP24", 0},  {2, "BW-BS12", 0},  {2, "lp 24db", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int type = c.filter == 1 ? Quarnholt::Filter1TypeFromName(c.name)
                                   : Quarnholt::Filter2TypeFromName(c.name);
    EXPECT_EQ(type, c.type);
  }
}

TEST(FilterUnitTypes, TypeValuesSelectTheirDesignsAndClamp) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int filter;
    double v;
    int type;
  };
  const Case cases[] = {
      {1, 0.0, 0},  {1, 0.16, 0}, {1, 0.17, 1}, {1, 0.75, 2}, {1, 1.0, 3},
      {1, 1.5, 3},  {1, -0.3, 0}, {1, nan, 0},  {2, 0.1, 1},  {2, 0.35, 2},
      {2, 0.5, 3},  {2, 0.8, 4},  {2, 1.0, 5},  {2, 2.0, 5},  {2, nan, 0},
  };
  // One rig serves every row, so each type change starts from the previous row's type.
  Rig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "filter " << c.filter << " v " << c.v);
    if (c.filter == 1) {
      rig.unit.SetFilter1Type(c.v);
      EXPECT_EQ(rig.unit.Filter1Type(), c.type);
      // The current design is the same object that Filter1Design returns for that type.
      EXPECT_EQ(rig.unit.CurrentFilter1(), rig.unit.Filter1Design(c.type));
    } else {
      rig.unit.SetFilter2Type(c.v);
      EXPECT_EQ(rig.unit.Filter2Type(), c.type);
      EXPECT_EQ(rig.unit.CurrentFilter2(), rig.unit.Filter2Design(c.type));
    }
  }
  // Filter 2's Chebyshev types come in pairs of one design kind set to orders 2 and 4.
  const double orders[] = {2.0, 4.0, 2.0, 4.0, 2.0, 2.0};
  for (int t = 0; t < Quarnholt::kFilter2TypeCount; ++t)
    EXPECT_EQ(StoredById(rig.unit.Filter2Design(t), Dsp::kIdOrder), orders[t]) << t;
  // The paired types are still separate design objects, not one design with its order changed.
  EXPECT_NE(rig.unit.Filter2Design(0), rig.unit.Filter2Design(1));
  EXPECT_NE(rig.unit.Filter2Design(2), rig.unit.Filter2Design(3));
}

// A probe passes above -3 dB and is blocked below -20 dB. Balance 0 hears filter 1 alone and
// balance 1 hears filter 2 alone, so each row tests a single design.
TEST(FilterUnitTypes, EachTypeFiltersAsItsNameSays) {
  // Cutoff 0.5 puts every corner or centre at 469.5 Hz. Resonance 0.5 gives the RBJ designs
  // Q 1 or one octave; 0.1 gives the Chebyshev designs 1.2 dB ripple and the Butterworth ones a
  // 22 Hz band.
  constexpr double kCentre = 469.5;
  struct Probe {
    double hz;
    bool passes;
  };
  struct Case {
    int filter;
    double v;
    double resonance;
    std::vector<Probe> probes;
  };
  // Filter-1 values 0, 1/3, 2/3 and 1 pick low-pass, high-pass, band-pass and band-stop. Filter-2
  // values 0 to 1 in steps of 0.2 pick types 0 to 5 in the order of their long names.
  const Case cases[] = {
      {1, 0.0, 0.5, {{50.0, true}, {10000.0, false}}},
      {1, 1.0 / 3.0, 0.5, {{30.0, false}, {10000.0, true}}},
      {1, 2.0 / 3.0, 0.5, {{30.0, false}, {kCentre, true}, {10000.0, false}}},
      {1, 1.0, 0.5, {{30.0, true}, {kCentre, false}, {10000.0, true}}},
      {2, 0.0, 0.1, {{30.0, false}, {10000.0, true}}},
      {2, 0.2, 0.1, {{60.0, false}, {10000.0, true}}},
      {2, 0.4, 0.1, {{50.0, true}, {8000.0, false}}},
      {2, 0.6, 0.1, {{50.0, true}, {3000.0, false}}},
      {2, 0.8, 0.1, {{30.0, false}, {kCentre, true}, {10000.0, false}}},
      {2, 1.0, 0.1, {{30.0, true}, {kCentre, false}, {10000.0, true}}},
  };
  for (const Case& c : cases) {
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(testing::Message() << "filter " << c.filter << " v " << c.v << " at " << p.hz);
      Rig rig;
      rig.unit.SetCutoff(0.5);
      rig.unit.SetResonance(c.resonance);
      if (c.filter == 1) {
        rig.unit.SetFilter1Type(c.v);
        rig.unit.SetBalance(0.0);
      } else {
        rig.unit.SetFilter2Type(c.v);
        rig.unit.SetBalance(1.0);
      }
      const double db = ToDb(SineGain(rig.unit, p.hz, 44100.0));
      if (p.passes)
        EXPECT_GT(db, -3.0);
      else
        EXPECT_LT(db, -20.0);
    }
  }
}

// Cutoff c maps to 10·2204^c Hz on both paths, so 0 gives 10 Hz, 0.5 gives 469.5 Hz and 1 gives
// 22040 Hz.
TEST(FilterUnitDesigns, CutoffAndResonanceReachTheCurrentDesigns) {
  Rig rig;
  rig.unit.SetCutoff(0.5);
  EXPECT_EQ(Caption(rig.unit.Filter1CutoffHz()), "469.5Hz");
  EXPECT_DOUBLE_EQ(StoredById(rig.unit.CurrentFilter2(), Dsp::kIdFrequency),
                   10.0 * std::sqrt(2204.0));
  rig.unit.SetCutoff(1.0);
  EXPECT_EQ(Caption(rig.unit.Filter1CutoffHz()), "22040.0Hz");
  rig.unit.SetCutoff(0.0);
  EXPECT_EQ(Caption(rig.unit.Filter1CutoffHz()), "10.0Hz");

  // Each design takes the resonance through its own kind of parameter.
  struct Case {
    int filter;
    double typeV;
    int id;
    double resonance;
    double expected;
  };
  // For the RBJ designs, Q or octave bandwidth is 0.25, 1 and 4 for resonance 0.25, 0.5 and 0.75.
  // Chebyshev ripple is 0.001 + r·11.999 dB, and Butterworth bandwidth in Hz follows the cutoff's
  // 10·2204^r map.
  const Case cases[] = {
      {1, 0.0, Dsp::kIdQ, 0.75, 4.0},
      {1, 1.0 / 3.0, Dsp::kIdQ, 0.25, 0.25},
      {1, 2.0 / 3.0, Dsp::kIdBandwidth, 0.75, 4.0},
      {1, 1.0, Dsp::kIdBandwidth, 0.5, 1.0},
      {2, 0.2, Dsp::kIdRippleDb, 0.75, 0.001 + 0.75 * 11.999},
      {2, 0.6, Dsp::kIdRippleDb, 0.0, 0.001},
      {2, 0.8, Dsp::kIdBandwidthHz, 0.5, 10.0 * std::sqrt(2204.0)},
      {2, 1.0, Dsp::kIdBandwidthHz, 1.0, 22040.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "filter " << c.filter << " v " << c.typeV);
    if (c.filter == 1)
      rig.unit.SetFilter1Type(c.typeV);
    else
      rig.unit.SetFilter2Type(c.typeV);
    // Resonance is set before the cutoff, and the checks show that the later cutoff change leaves
    // the resonance parameter where it was.
    rig.unit.SetResonance(c.resonance);
    rig.unit.SetCutoff(0.25);
    const Dsp::Filter* design =
        c.filter == 1 ? rig.unit.CurrentFilter1() : rig.unit.CurrentFilter2();
    EXPECT_NEAR(StoredById(design, c.id), c.expected, 1e-9 * c.expected);
    EXPECT_DOUBLE_EQ(StoredById(design, Dsp::kIdFrequency), 10.0 * std::pow(2204.0, 0.25));
  }
}

// Changes made while the high-pass was current did not reach the low-pass. Making the low-pass
// current again hands it cutoff 0.8 and Q 4, from resonance 0.75.
TEST(FilterUnitDesigns, ADesignMadeCurrentAgainTakesTheCurrentSettings) {
  Rig rig;
  rig.unit.SetFilter1Type(1.0 / 3.0);  // high-pass
  rig.unit.SetCutoff(0.8);
  rig.unit.SetResonance(0.75);
  rig.unit.SetFilter1Type(0.0);  // the low-pass was left at the initial cutoff 1.0
  const Dsp::Filter* lowPass = rig.unit.CurrentFilter1();
  EXPECT_DOUBLE_EQ(StoredById(lowPass, Dsp::kIdFrequency), 10.0 * std::pow(2204.0, 0.8));
  EXPECT_DOUBLE_EQ(StoredById(lowPass, Dsp::kIdQ), 4.0);
  // The switch glides from the design's old settings rather than jumping.
  EXPECT_EQ(lowPass->GetRemainingTransition(), FilterUnit::kTransitionSamples);
}

// The free helpers accept a null design. A unit without InitFilters still records type and cutoff
// while it reports no current design and 0 Hz.
TEST(FilterUnitDesigns, MissingDesignsAreLeftAlone) {
  Quarnholt::SetDesignCutoff(nullptr, 0.5);
  Quarnholt::SetDesignResonance(nullptr, 0.5);
  FilterUnit unit;  // no InitFilters
  unit.SetFilter1Type(1.0);
  unit.SetCutoff(0.3);
  unit.SetTransitionSpeed(0.0);
  EXPECT_EQ(unit.CurrentFilter1(), nullptr);
  EXPECT_EQ(unit.Filter1CutoffHz(), 0.0);
  EXPECT_EQ(unit.Filter1Type(), 3);
  EXPECT_EQ(unit.Cutoff(), 0.3);
}

TEST(FilterUnitDesigns, SampleRateReachesAllDesignsAndBadRatesAreIgnored) {
  Rig rig;
  rig.unit.SetSampleRate(96000.0);
  for (double bad : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN()})
    rig.unit.SetSampleRate(bad);
  EXPECT_EQ(rig.unit.SampleRate(), 96000.0);
  for (int t = 0; t < Quarnholt::kFilter1TypeCount; ++t)
    EXPECT_EQ(StoredById(rig.unit.Filter1Design(t), Dsp::kIdSampleRate), 96000.0);
  for (int t = 0; t < Quarnholt::kFilter2TypeCount; ++t)
    EXPECT_EQ(StoredById(rig.unit.Filter2Design(t), Dsp::kIdSampleRate), 96000.0);
}

// Speed values 0 and 0.2 give slow with 2048 samples. Values 1/3 and 2/3 give medium, and 1 and
// 1.7 give fast; both medium and fast are 512 samples.
TEST(FilterUnitTransition, SpeedSetsTheGlideLengthOfBothCurrentDesigns) {
  {
    FilterUnit fresh;
    EXPECT_EQ(fresh.GetTransitionSpeed(), FilterUnit::kMedium);
    EXPECT_EQ(fresh.TransitionLength(), 512);
  }
  struct Case {
    double v;
    int speed;
    int length;
  };
  const Case cases[] = {{0.0, 0, 2048}, {1.0 / 3.0, 1, 512}, {2.0 / 3.0, 1, 512},
                        {1.0, 2, 512},  {0.2, 0, 2048},     {1.7, 2, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    Rig rig;
    rig.unit.SetTransitionSpeed(c.v);
    EXPECT_EQ(rig.unit.GetTransitionSpeed(), c.speed);
    EXPECT_EQ(rig.unit.TransitionLength(), c.length);
    ProcessSilence(rig.unit, 4096);  // the start-up glide ends
    // With the start-up glide over, a cutoff change starts a full-length glide on both current
    // designs at once.
    rig.unit.SetCutoff(0.3);
    for (Dsp::Filter* design : {rig.unit.CurrentFilter1(), rig.unit.CurrentFilter2()}) {
      EXPECT_EQ(design->GetTransitionLength(), c.length);
      EXPECT_EQ(design->GetRemainingTransition(), c.length);
    }
    // After length - 1 frames one sample remains, and the frequency is still above the target
    // 10·2204^0.3 Hz as it glides down. The final frame lands on the target exactly.
    ProcessSilence(rig.unit, c.length - 1);
    const int frequency = rig.unit.CurrentFilter1()->FindParamIndex(Dsp::kIdFrequency);
    EXPECT_EQ(rig.unit.CurrentFilter1()->GetRemainingTransition(), 1);
    EXPECT_GT(rig.unit.CurrentFilter1()->GetReachedParam(frequency), rig.unit.Filter1CutoffHz());
    ProcessSilence(rig.unit, 1);
    EXPECT_EQ(rig.unit.CurrentFilter1()->GetRemainingTransition(), 0);
    EXPECT_EQ(rig.unit.CurrentFilter1()->GetReachedParam(frequency), rig.unit.Filter1CutoffHz());
  }
}

// Choosing slow first and then changing types gives the newly current designs 2048.
TEST(FilterUnitTransition, ADesignSwitchedToTakesTheCurrentLength) {
  Rig rig;
  rig.unit.SetTransitionSpeed(0.0);
  rig.unit.SetFilter1Type(1.0);
  rig.unit.SetFilter2Type(0.8);
  EXPECT_EQ(rig.unit.CurrentFilter1()->GetTransitionLength(), 2048);
  EXPECT_EQ(rig.unit.CurrentFilter2()->GetTransitionLength(), 2048);
  // A design that is not current keeps the length it last had.
  EXPECT_EQ(rig.unit.Filter1Design(1)->GetTransitionLength(), 512);
}

TEST(FilterUnitBalance, CrossFadesTheTwoPathsWithTheSmoother) {
  // Three identical units see the same signal, so their filter paths agree sample for sample:
  // one held at filter 1, one at filter 2, one switched from 1 to 2 part-way.
  constexpr int kLead = 6000;
  constexpr int kGlide = 300;
  // Low-pass on path 1 and 24 dB high-pass on path 2 at cutoff 0.5, so the two paths differ
  // strongly.
  auto make = [](double balance) {
    auto rig = std::make_unique<Rig>();
    rig->unit.SetCutoff(0.5);
    rig->unit.SetResonance(0.3);
    rig->unit.SetFilter1Type(0.0);  // low-pass
    rig->unit.SetFilter2Type(0.2);  // high-pass 24 dB
    rig->unit.SetBalance(balance);
    return rig;
  };
  auto first = make(0.0);
  auto second = make(1.0);
  auto switched = make(0.0);
  const std::vector<double> lead = Signal(kLead, 1);
  const std::vector<double> leadR = Signal(kLead, 2);
  RunBlocks(first->unit, lead, leadR, 512);
  RunBlocks(second->unit, lead, leadR, 512);
  RunBlocks(switched->unit, lead, leadR, 512);
  // After 6000 frames the glides are over and the held balance state sits at exactly 0.
  EXPECT_EQ(switched->unit.BalanceState(), 0.0);

  const std::vector<double> tail = Signal(kGlide, 3);
  const std::vector<double> tailR = Signal(kGlide, 4);
  const std::vector<double> f1 = RunBlocks(first->unit, tail, tailR, kGlide);
  const std::vector<double> f2 = RunBlocks(second->unit, tail, tailR, kGlide);
  // Balance is set to 1 only now, so the smoother moves during the 300 tail frames.
  switched->unit.SetBalance(1.0);
  const std::vector<double> y = RunBlocks(switched->unit, tail, tailR, kGlide);

  double b = 0.0;
  for (int i = 0; i < kGlide; ++i) {
    // The expected smoother is one pole with coefficient 0.9777, starting at 0 and aiming at 1.
    // After 44 samples b = 1 - 0.9777^44 ≈ 0.63.
    b = 0.9777 * b + 0.0223;
    for (int ch = 0; ch < 2; ++ch) {
      const int k = ch * kGlide + i;
      // Each sample is the two held paths weighted by b, on both channels.
      ASSERT_NEAR(y[k], (1.0 - b) * f1[k] + b * f2[k], 1e-12) << i;
    }
    if (i == 43) {
      EXPECT_NEAR(b, 0.63, 0.01);  // about 44 samples to 63 %
    }
  }
  // Held at an end, a unit gives that filter's path alone: the two paths really differ.
  double difference = 0.0;
  for (int k = 0; k < 2 * kGlide; ++k) difference += std::fabs(f1[k] - f2[k]);
  EXPECT_GT(difference, 1.0);
}

// For drive 0 and 0.8, the bypass fades from the filtered output to the input as the saturator
// alone would drive it, and after that it leaves blocks untouched.
TEST(FilterUnitBypass, FadesToTheDrivenInputThenLeavesTheBlockAlone) {
  for (double drive : {0.0, 0.8}) {
    SCOPED_TRACE(drive);
    Rig rig;
    rig.unit.SetCutoff(0.3);
    rig.unit.SetInputDrive(drive);
    // The reference gets the input curve, threshold 0.25, scale 4 and the same amount as the
    // unit's own input saturator.
    Saturator reference(Saturator::kInputCurve);
    reference.LoadCurve(Bank());
    reference.SetThreshold(0.25);
    reference.SetScale(4.0);
    reference.SetAmount(drive);

    const std::vector<double> lead = Signal(3000, 5);
    const std::vector<double> leadR = Signal(3000, 6);
    RunBlocks(rig.unit, lead, leadR, 512);
    {
      StereoBuffer io;
      io.Grow(3000);
      std::copy(lead.begin(), lead.end(), io.left);
      std::copy(leadR.begin(), leadR.end(), io.right);
      // Running the same 3000 frames through the reference keeps its smoothing state level with
      // the unit's before the bypassed block.
      reference.Process(io, 3000);
    }

    rig.unit.SetBypassed(true);
    const std::vector<double> in = Signal(256, 7);
    const std::vector<double> inR = Signal(256, 8);
    const std::vector<double> out = RunBlocks(rig.unit, in, inR, 256);
    StereoBuffer driven;
    driven.Grow(256);
    std::copy(in.begin(), in.end(), driven.left);
    std::copy(inR.begin(), inR.end(), driven.right);
    reference.Process(driven, 256);
    EXPECT_NE(out[0], driven.left[0]);  // still mostly filtered at the fade's start
    // By frame 200 of 256 the fade is over, and the output equals the driven input to 1e-12 on
    // both channels.
    for (int i = 200; i < 256; ++i) {
      ASSERT_NEAR(out[i], driven.left[i], 1e-12) << i;
      ASSERT_NEAR(out[256 + i], driven.right[i], 1e-12) << i;
    }
    EXPECT_EQ(rig.unit.Mix(), 0.0);

    // Fully off: the block passes untouched and the designs stand still.
    rig.unit.SetCutoff(0.6);
    // The cutoff change is made while fully bypassed, and the remaining glide must not move during
    // the block.
    const int before = rig.unit.CurrentFilter1()->GetRemainingTransition();
    EXPECT_EQ(RunBlocks(rig.unit, in, inR, 256), [&] {
      std::vector<double> v(in);
      v.insert(v.end(), inR.begin(), inR.end());
      return v;
    }());
    EXPECT_EQ(rig.unit.CurrentFilter1()->GetRemainingTransition(), before);

    rig.unit.SetBypassed(false);
    // Leaving bypass sets Mix to 0.005 at once, before any block is processed.
    EXPECT_EQ(rig.unit.Mix(), 0.005);
  }
}

// Without designs the bypass fade still runs to Mix 0 within 300 frames, and the left output
// equals the input.
TEST(FilterUnitBypass, TheFadeRunsOnWithoutDesigns) {
  FilterUnit unit;  // no InitFilters: nothing to filter with
  unit.SetBypassed(true);
  const std::vector<double> in = Signal(300, 9);
  const std::vector<double> out = RunBlocks(unit, in, in, 300);
  EXPECT_EQ(unit.Mix(), 0.0);
  EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
}

// The input saturator uses the input curve, threshold 0.25, scale 4 and amount smoothing 0.9777,
// the same coefficient as the balance glide.
TEST(FilterUnitDrive, TheInputIsDrivenBeforeBothFilters) {
  Rig driven;
  driven.unit.SetInputDrive(0.6);
  EXPECT_EQ(driven.unit.InputSaturator().Amount(), 0.6);
  EXPECT_EQ(driven.unit.InputSaturator().CurveSource(), Saturator::kInputCurve);
  EXPECT_EQ(driven.unit.InputSaturator().Threshold(), 0.25);
  EXPECT_EQ(driven.unit.InputSaturator().Scale(), 4.0);
  EXPECT_EQ(driven.unit.InputSaturator().AmountSmoothA(), 0.9777);

  // The same as driving the signal first and filtering it with an undriven unit.
  Saturator reference(Saturator::kInputCurve);
  reference.LoadCurve(Bank());
  reference.SetThreshold(0.25);
  reference.SetScale(4.0);
  reference.SetAmount(0.6);
  Rig plain;
  // Balance 0.5 mixes both paths, and filter-2 value 0.6 picks type 3, the 24 dB Chebyshev
  // low-pass.
  for (Rig* rig : {&driven, &plain}) {
    rig->unit.SetCutoff(0.4);
    rig->unit.SetBalance(0.5);
    rig->unit.SetFilter2Type(0.6);
  }
  std::vector<double> left = Signal(2000, 10);
  std::vector<double> right = Signal(2000, 11);
  const std::vector<double> out = RunBlocks(driven.unit, left, right, 500);
  StereoBuffer io;
  io.Grow(2000);
  std::copy(left.begin(), left.end(), io.left);
  std::copy(right.begin(), right.end(), io.right);
  // Drive the signal with the reference first, then filter it with an undriven unit. The driven
  // unit must match that result to 1e-12.
  reference.Process(io, 2000);
  const std::vector<double> expected =
      RunBlocks(plain.unit, std::vector<double>(io.left, io.left + 2000),
                std::vector<double>(io.right, io.right + 2000), 500);
  for (size_t k = 0; k < out.size(); ++k) ASSERT_NEAR(out[k], expected[k], 1e-12) << k;
  // And the drive is audible: the undriven unit differs.
  Rig undriven;
  undriven.unit.SetCutoff(0.4);
  undriven.unit.SetBalance(0.5);
  undriven.unit.SetFilter2Type(0.6);
  EXPECT_NE(RunBlocks(undriven.unit, left, right, 500), out);
}

// The units are made without SetSampleRate, SetBlockSize or ResetFilters. One call of 3000 frames
// must match three calls of 1000.
TEST(FilterUnitBlocks, LongBlocksAreWorkedInPiecesNotSkipped) {
  // Scratch pairs of 1024 frames (before any reset) and a block of 3000.
  auto make = [] {
    auto unit = std::make_unique<FilterUnit>();
    unit->InitFilters(Bank());
    unit->SetInputDrive(0.5);
    unit->SetCutoff(0.35);
    unit->SetBalance(0.3);
    return unit;
  };
  auto whole = make();
  auto pieces = make();
  const std::vector<double> left = Signal(3000, 12);
  const std::vector<double> right = Signal(3000, 13);
  const std::vector<double> a = RunBlocks(*whole, left, right, 3000);
  const std::vector<double> b = RunBlocks(*pieces, left, right, 1000);
  for (size_t k = 0; k < a.size(); ++k) ASSERT_NEAR(a[k], b[k], 1e-12) << k;
  // The last frame differs from the input, so the chunked processing reached the end of the block.
  EXPECT_GT(std::fabs(a[2999] - left[2999]), 1e-6);  // the last frames were filtered too
}

// SetBlockSize only grows the scratch: 4096 and then 100 leaves 4096, and the input saturator's
// scratch is at least as large.
TEST(FilterUnitBlocks, BlockSizeOnlyGrowsAndResetClearsTheMemory) {
  Rig rig(4096);
  EXPECT_EQ(rig.unit.ScratchFrames(), 4096);
  EXPECT_GE(rig.unit.InputSaturator().Scratch().size, 4096);
  rig.unit.SetBlockSize(100);
  EXPECT_EQ(rig.unit.ScratchFrames(), 4096);

  rig.unit.SetBalance(0.5);
  rig.unit.SetCutoff(0.2);
  RunBlocks(rig.unit, Signal(2000, 14), Signal(2000, 15), 512);
  // Reset after 2000 frames of signal; silence must then come out as exact zeros.
  rig.unit.ResetFilters();
  const std::vector<double> zeros(64, 0.0);
  EXPECT_EQ(RunBlocks(rig.unit, zeros, zeros, 64), std::vector<double>(128, 0.0));
}

}  // namespace
