#include "effects/RingModulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "base/StereoBuffer.h"
#include "tests/support/LaneSwitch.h"

namespace {

using Quarnholt::RingModulator;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A block of n frames holding constant left and right inputs.
struct Block {
  StereoBuffer io;
  Block(int n, double left, double right) {
    io.Grow(n);
    for (int i = 0; i < n; ++i) {
      io.left[i] = left;
      io.right[i] = right;
    }
  }
};

// Runs the unit on a constant 1.0 until the amount smoother has settled, so that from then on
// the output of a 1.0 input is the carrier itself.
void Settle(RingModulator& unit) {
  Block b(6000, 1.0, 1.0);
  unit.Process(b.io, 6000);
}

TEST(RingModulator, FrequencyTunesTheThreeCarriersToOneTwoAndFourTimes) {
  struct Case {
    double v;
    double rate;
    double f;
  };
  const Case cases[] = {{0.5, 44100.0, 2000.0}, {1.0, 44100.0, 4000.0}, {0.25, 48000.0, 1000.0},
                        {0.0, 96000.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    RingModulator unit;
    unit.SetSampleRate(c.rate);
    unit.SetNormalisedFrequency(c.v);
    EXPECT_EQ(unit.FrequencyHz(), c.f);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(unit.Carrier(k).SampleRate(), c.rate);
      EXPECT_DOUBLE_EQ(unit.Carrier(k).Increment(), c.f * (1 << k) / c.rate);
    }
  }
}

TEST(RingModulator, SampleRateRetunesTheCarriersAndIgnoresNonPositiveRates) {
  RingModulator unit;
  unit.SetNormalisedFrequency(0.5);
  unit.SetSampleRate(48000.0);
  EXPECT_DOUBLE_EQ(unit.Carrier(2).Increment(), 8000.0 / 48000.0);
  for (double bad : {0.0, -44100.0, std::nan("")}) {
    unit.SetSampleRate(bad);
    EXPECT_EQ(unit.SampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ(unit.Carrier(0).Increment(), 2000.0 / 48000.0);
  }
}

// Each case starts from carrier 1 as a sawtooth, so the table also shows which selections put
// every carrier back to sine and which touch carrier 1 only.
TEST(RingModulator, WaveformSelectsModeAndCarrierShapes) {
  struct Case {
    double v;
    int mode;
    int shape1;
  };
  const Case cases[] = {{0.0, 0, PolyBLEP::kSine},    {0.25, 1, PolyBLEP::kSquare},
                        {0.3, 1, PolyBLEP::kSquare},  {0.5, 2, PolyBLEP::kSawtooth},
                        {0.75, 3, PolyBLEP::kSine},   {1.0, 4, PolyBLEP::kSine},
                        {-0.5, 0, PolyBLEP::kSine},   {7.0, 4, PolyBLEP::kSine},
                        {std::nan(""), 0, PolyBLEP::kSine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    RingModulator unit;
    unit.SetWaveform(0.5);
    ASSERT_EQ(unit.Carrier(0).Shape(), PolyBLEP::kSawtooth);
    unit.SetWaveform(c.v);
    EXPECT_EQ(unit.Waveform(), c.mode);
    EXPECT_EQ(unit.Carrier(0).Shape(), c.shape1);
    EXPECT_EQ(unit.Carrier(1).Shape(), PolyBLEP::kSine);
    EXPECT_EQ(unit.Carrier(2).Shape(), PolyBLEP::kSine);
  }
}

// With the smoother settled at full amount a 1.0 input comes out as the carrier; the expected
// carrier is rebuilt from copies of the unit's oscillators taken before the block.
TEST(RingModulator, EachModeMultipliesByItsCarrier) {
  struct Case {
    const char* name;
    double waveform;
  };
  const Case cases[] = {{"Sine", 0.0}, {"Pulse", 0.25}, {"Saw", 0.5}, {"Sine3", 1.0}};
  constexpr int n = 512;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RingModulator unit;
    unit.SetWaveform(c.waveform);
    unit.SetNormalisedFrequency(0.08);  // 320 Hz, so the band-limited edges show
    unit.SetAmount(1.0);
    Settle(unit);
    PolyBLEP c1 = unit.Carrier(0), c2 = unit.Carrier(1), c3 = unit.Carrier(2);
    Block b(n, 1.0, -0.5);
    unit.Process(b.io, n);
    for (int i = 0; i < n; ++i) {
      double carrier;
      if (unit.Waveform() == RingModulator::kSine3) {
        carrier = ((c2.GetValue() - c1.GetValue()) + c3.GetValue()) * 0.3;
        c2.AdvancePhase();
        c3.AdvancePhase();
      } else {
        carrier = c1.GetValue();
      }
      c1.AdvancePhase();
      ASSERT_NEAR(b.io.left[i], carrier, 1e-9) << i;
      ASSERT_NEAR(b.io.right[i], -0.5 * carrier, 1e-9) << i;
    }
  }
}

TEST(RingModulator, Sine2DoublesTheCarrierFrequency) {
  RingModulator unit;
  unit.SetWaveform(0.75);
  unit.SetNormalisedFrequency(0.25);  // 1000 Hz
  unit.SetAmount(1.0);
  Settle(unit);
  const double phase = unit.Carrier(0).Phase();
  constexpr int n = 441;
  Block b(n, 1.0, 1.0);
  unit.Process(b.io, n);
  for (int i = 0; i < n; ++i) {
    // A 2000 Hz sine: two steps of 1000 Hz per frame, the first taken before reading.
    const double expected = std::sin(kTwoPi * (phase + (2 * i + 1) * 1000.0 / 44100.0));
    ASSERT_NEAR(b.io.left[i], expected, 1e-9) << i;
  }
}

// Before settling the amount cross-fades: out = (1 - m) x + m x c with m rising from 0.
TEST(RingModulator, AmountGlidesFromDry) {
  RingModulator unit;
  unit.SetNormalisedFrequency(0.5);
  unit.SetAmount(0.5);
  PolyBLEP c1 = unit.Carrier(0);
  Block b(64, 0.8, 0.8);
  unit.Process(b.io, 64);
  double m = 0.0;
  for (int i = 0; i < 64; ++i) {
    m = 0.9777 * m + 0.0223 * 0.5;
    const double c = c1.GetValue();
    c1.AdvancePhase();
    ASSERT_NEAR(b.io.left[i], (1.0 - m) * 0.8 + m * 0.8 * c, 1e-12) << i;
  }
  EXPECT_NEAR(unit.SmoothedAmount(), m, 1e-15);
}

// No frequency or no amount: the signal passes untouched and carriers and smoother stand still,
// but a fade started meanwhile still completes, so the unit is off on time.
TEST(RingModulator, ZeroFrequencyOrAmountFreezesAllButTheFade) {
  struct Case {
    double frequency;
    double amount;
  };
  for (const Case& c : {Case{0.0, 1.0}, Case{0.5, 0.0}}) {
    SCOPED_TRACE(c.frequency);
    RingModulator unit;
    unit.SetNormalisedFrequency(0.5);
    unit.SetAmount(1.0);
    Block warm(100, 1.0, 1.0);
    unit.Process(warm.io, 100);
    const double phase = unit.Carrier(0).Phase();
    const double smoothed = unit.SmoothedAmount();

    unit.SetNormalisedFrequency(c.frequency);
    unit.SetAmount(c.amount);
    unit.SetBypassed(true);
    Block b(300, 0.3, -0.7);
    unit.Process(b.io, 300);
    for (int i = 0; i < 300; ++i) {
      ASSERT_EQ(b.io.left[i], 0.3);
      ASSERT_EQ(b.io.right[i], -0.7);
    }
    EXPECT_EQ(unit.Carrier(0).Phase(), phase);
    EXPECT_EQ(unit.SmoothedAmount(), smoothed);
    EXPECT_TRUE(unit.IsSkipped());
  }
}

TEST(RingModulator, SwitchingOffFadesToDryOverTwoHundredSamples) {
  RingModulator unit;
  unit.SetNormalisedFrequency(0.5);
  unit.SetAmount(1.0);
  Settle(unit);
  unit.SetBypassed(true);
  PolyBLEP c1 = unit.Carrier(0);
  Block b(256, 1.0, 1.0);
  unit.Process(b.io, 256);
  const double m = unit.SmoothedAmount();
  for (int i = 0; i < 256; ++i) {
    const double mix = i < 199 ? 0.995 - 0.005 * i : 0.0;
    const double c = c1.GetValue();
    c1.AdvancePhase();
    ASSERT_NEAR(b.io.left[i], (1.0 - m * mix) + m * mix * c, 1e-9) << i;
  }
  EXPECT_EQ(b.io.left[199], 1.0);  // the 200th sample is the pure input

  const double phase = unit.Carrier(0).Phase();
  Block next(64, 0.5, 0.5);
  unit.Process(next.io, 64);
  EXPECT_EQ(next.io.left[0], 0.5);
  EXPECT_EQ(unit.Carrier(0).Phase(), phase);
}

}  // namespace

namespace {

// The ring modulator as plain per-channel code, with copies of its carriers and its fade.
struct PlainRing {
  PolyBLEP carriers[3];
  double smooth = 0.0;
  double mix = 1.0;
  double step = 0.005;

  explicit PlainRing(const RingModulator& unit)
      : carriers{unit.Carrier(0), unit.Carrier(1), unit.Carrier(2)},
        smooth(unit.SmoothedAmount()),
        mix(unit.Mix()),
        step(unit.MixStep()) {}

  void Process(const RingModulator& unit, double* left, double* right, int n) {
    for (int i = 0; i < n; ++i) {
      double c;
      if (unit.Waveform() == RingModulator::kSine3) {
        const double v1 = carriers[0].GetValue(), v2 = carriers[1].GetValue(), v3 = carriers[2].GetValue();
        for (PolyBLEP& p : carriers) p.AdvancePhase();
        c = ((v2 - v1) + v3) * 0.3;
      } else {
        if (unit.Waveform() == RingModulator::kSine2) {
          carriers[0].AdvancePhase();
          carriers[1].AdvancePhase();
        }
        c = carriers[0].GetValue();
        carriers[0].AdvancePhase();
      }
      smooth = Quarnholt::kSmoothingPole * smooth + Quarnholt::kSmoothingStep * unit.Amount();
      const double k = smooth * mix;
      left[i] = (1.0 - k) * left[i] + k * left[i] * c;
      right[i] = (1.0 - k) * right[i] + k * right[i] * c;
      if (mix > 0.0 && mix < 1.0) mix = std::clamp(mix + step, 0.0, 1.0);
    }
  }
};

}  // namespace

// The block path computes the carriers a piece at a time (phases, then values in SIMD lanes) and
// holds a settled amount as a constant; it must give the plain code's bits in every mode, while
// the amount moves, once it has settled, through a fade out and in, with one buffer as both
// channels, for blocks longer and shorter than a piece, in both lane widths, and where the
// increments leave the lanes' range (carriers at or above a quarter, or a whole, of the rate).
TEST(RingModulator, BlockPathGivesThePlainCodesBits) {
  struct Setting {
    const char* name;
    double rateHz;
    double frequency;
  };
  const Setting settings[] = {{"low carriers", 44100.0, 0.13},
                              {"carrier 1 above a quarter of the rate", 11025.0, 0.9},
                              {"carrier 3 above the rate", 8000.0, 0.6}};
  const int blockFrames[] = {256, 300, 37, 512, 1, 255};
  for (bool plainLanes : {false, true}) {
    const test_support::LaneSwitch laneSwitch(plainLanes);
    for (const Setting& setting : settings) {
      for (double waveform : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        for (bool oneBuffer : {false, true}) {
          SCOPED_TRACE(testing::Message() << setting.name << ", waveform " << waveform
                                          << (oneBuffer ? ", one buffer" : "")
                                          << (plainLanes ? ", two-double lanes" : ""));
          RingModulator unit;
          unit.SetSampleRate(setting.rateHz);
          unit.SetNormalisedFrequency(setting.frequency);
          unit.SetWaveform(waveform);
          unit.SetAmount(0.6);
          int position = 0;
          for (int block = 0; block < 40; ++block) {
            if (block == 30) unit.SetBypassed(true);
            if (block == 31) unit.SetBypassed(false);  // mid-fade: back in from 0.005
            const int frames = blockFrames[block % 6];
            PlainRing plain(unit);
            std::vector<double> left(frames), right(frames);
            for (int i = 0; i < frames; ++i) {
              left[i] = std::sin(0.021 * (i + position));
              right[i] = block % 7 == 3 ? 0.0 : 0.4 * std::cos(0.007 * (i + position));
            }
            position += frames;
            std::vector<double> expectL = left, expectR = right;
            plain.Process(unit, expectL.data(), oneBuffer ? expectL.data() : expectR.data(), frames);
            StereoBuffer io;  // a borrowed view of the vectors
            io.left = left.data();
            io.right = oneBuffer ? left.data() : right.data();
            io.size = io.capacity = frames;
            unit.Process(io, frames);
            io.left = io.right = nullptr;
            for (int i = 0; i < frames; ++i) {
              ASSERT_EQ(std::bit_cast<std::uint64_t>(left[i]), std::bit_cast<std::uint64_t>(expectL[i]))
                  << "block " << block << " frame " << i;
              if (!oneBuffer) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(right[i]), std::bit_cast<std::uint64_t>(expectR[i]))
                    << "block " << block << " frame " << i;
              }
            }
            ASSERT_EQ(unit.SmoothedAmount(), plain.smooth);
            ASSERT_EQ(unit.Mix(), plain.mix);
            for (int c = 0; c < 3; ++c) ASSERT_EQ(unit.Carrier(c).Phase(), plain.carriers[c].Phase()) << c;
          }
        }
      }
    }
  }
}
