/*
 * Checks how ParamInfo maps a control value in 0..1 to a native value and back, which id and
 * default each kind of parameter carries, and the parameter layouts the smoothed filter designs
 * expose. ControlToNative is compared with closed-form numbers, and NativeToControl must invert it
 * for every scale except the integer one. Filters built by Make report ids in index order and hold
 * their defaults before any apply. Lookups out of range answer kIdNone or -1.
 */
#include "platform/dsp/ParamInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/dsp/Butterworth.h"
#include "platform/dsp/ChebyshevI.h"
#include "platform/dsp/RBJ.h"
#include "platform/dsp/SmoothedFilterDesign.h"

namespace {

using Dsp::ParamInfo;

TEST(DspParamInfo, ControlToNativeConversions) {
  struct Case {
    const char* name;
    ParamInfo info;
    double control;
    double native;
  };
  // The expected values trace each curve. Frequency is 10 * 2204^c, so 10 Hz at 0 and 22040 Hz at
  // 1. Q is 1 at 0.5 and doubles every 0.125: 1/16, 2 and 16 at 0, 0.625 and 1. Order is 1 +
  // round(c * (N - 1)): 0.5 with N = 4 gives 2.5, which rounds up to 3, while 0.49 gives 2.47,
  // which rounds to 2.
  const Case cases[] = {
      {"frequency bottom", ParamInfo::Frequency(), 0.0, 10.0},
      {"frequency top", ParamInfo::Frequency(), 1.0, 22040.0},
      {"frequency quarter", ParamInfo::Frequency(), 0.25, 10.0 * std::pow(2204.0, 0.25)},
      {"Q bottom", ParamInfo::Q(), 0.0, 1.0 / 16.0},
      {"Q centre", ParamInfo::Q(), 0.5, 1.0},
      {"Q top", ParamInfo::Q(), 1.0, 16.0},
      {"Q 0.625", ParamInfo::Q(), 0.625, 2.0},
      {"octaves centre", ParamInfo::BandwidthOctaves(), 0.5, 1.0},
      {"octaves 0.375", ParamInfo::BandwidthOctaves(), 0.375, 0.5},
      {"Hz bandwidth bottom", ParamInfo::BandwidthHz(), 0.0, 10.0},
      {"Hz bandwidth top", ParamInfo::BandwidthHz(), 1.0, 22040.0},
      {"gain bottom", ParamInfo::Gain(), 0.0, -24.0},
      {"gain centre", ParamInfo::Gain(), 0.5, 0.0},
      {"gain top", ParamInfo::Gain(), 1.0, 24.0},
      {"gain 0.75", ParamInfo::Gain(), 0.75, 12.0},
      {"ripple bottom", ParamInfo::RippleDb(), 0.0, 0.001},
      {"ripple top", ParamInfo::RippleDb(), 1.0, 12.0},
      {"order 4 bottom", ParamInfo::Order(4), 0.0, 1.0},
      {"order 4 top", ParamInfo::Order(4), 1.0, 4.0},
      {"order 4 rounds half up", ParamInfo::Order(4), 0.5, 3.0},
      {"order 4 rounds down", ParamInfo::Order(4), 0.49, 2.0},
      {"order 2 centre", ParamInfo::Order(2), 0.5, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The relative term covers large natives such as 22040. The tiny absolute term keeps the gain
    // centre, whose native is exactly 0, from needing a zero tolerance.
    EXPECT_NEAR(c.info.ControlToNative(c.control), c.native, 1e-12 * std::abs(c.native) + 1e-15);
    // Rounding to an integer loses the control value, so 0.49 cannot be recovered from order 2 and
    // the inverse is not checked.
    if (c.info.GetScale() != ParamInfo::Scale::kInteger) {
      EXPECT_NEAR(c.info.NativeToControl(c.native), c.control, 1e-12);
    }
  }
}

TEST(DspParamInfo, CutoffCaptionAtCentre) {
  char text[32];
  // 10 * sqrt(2204) is about 469.47, which prints as 469.5 with one decimal.
  std::snprintf(text, sizeof text, "%.1fHz", ParamInfo::Frequency().ControlToNative(0.5));
  EXPECT_STREQ(text, "469.5Hz");
}

TEST(DspParamInfo, DefaultsAndIds) {
  EXPECT_EQ(ParamInfo::SampleRate().Id(), 0);
  EXPECT_EQ(ParamInfo::Frequency().Id(), 1);
  EXPECT_EQ(ParamInfo::Q().Id(), 2);
  EXPECT_EQ(ParamInfo::BandwidthOctaves().Id(), 3);
  EXPECT_EQ(ParamInfo::BandwidthHz().Id(), 4);
  EXPECT_EQ(ParamInfo::Gain().Id(), 5);
  EXPECT_EQ(ParamInfo::Order(4).Id(), 7);
  EXPECT_EQ(ParamInfo::RippleDb().Id(), 8);
  EXPECT_EQ(ParamInfo::SampleRate().DefaultValue(), 44100.0);
  EXPECT_EQ(ParamInfo::Frequency().DefaultValue(), 2000.0);
  EXPECT_EQ(ParamInfo::Q().DefaultValue(), 1.0);
  EXPECT_EQ(ParamInfo::BandwidthOctaves().DefaultValue(), 1.0);
  EXPECT_EQ(ParamInfo::BandwidthHz().DefaultValue(), 1720.0);
  EXPECT_EQ(ParamInfo::Gain().DefaultValue(), -6.0);
  EXPECT_EQ(ParamInfo::RippleDb().DefaultValue(), 0.01);
  EXPECT_EQ(ParamInfo::Order(4).DefaultValue(), 2.0);
}

template <class D>
std::unique_ptr<Dsp::Filter> Make() {
  return std::make_unique<Dsp::SmoothedFilterDesign<D, 2, Dsp::DirectFormII>>(512);
}

// The layouts the effect units search: ids in index order, and defaults stored before any apply.
TEST(DspParamInfo, DesignLayouts) {
  struct Case {
    const char* name;
    std::unique_ptr<Dsp::Filter> filter;
    std::vector<int> ids;
  };
  namespace RBJ = Dsp::RBJ::Design;
  namespace Cheb = Dsp::ChebyshevI::Design;
  namespace Bw = Dsp::Butterworth::Design;
  // Each case owns its filter through unique_ptr, so the loop below takes the cases by const
  // reference rather than copying them.
  Case cases[] = {
      {"RBJ LowPass", Make<RBJ::LowPass>(), {0, 1, 2}},
      {"RBJ HighPass", Make<RBJ::HighPass>(), {0, 1, 2}},
      {"RBJ BandPass1", Make<RBJ::BandPass1>(), {0, 1, 3}},
      {"RBJ BandStop", Make<RBJ::BandStop>(), {0, 1, 3}},
      {"Chebyshev LowPass", Make<Cheb::LowPass<4>>(), {0, 7, 1, 8}},
      {"Chebyshev HighPass", Make<Cheb::HighPass<4>>(), {0, 7, 1, 8}},
      {"Butterworth BandPass", Make<Bw::BandPass<2>>(), {0, 7, 1, 4}},
      {"Butterworth BandStop", Make<Bw::BandStop<2>>(), {0, 7, 1, 4}},
      {"Butterworth LowShelf", Make<Bw::LowShelf<2>>(), {0, 7, 1, 5}},
      {"Butterworth HighShelf", Make<Bw::HighShelf<2>>(), {0, 7, 1, 5}},
      {"Butterworth BandShelf", Make<Bw::BandShelf<2>>(), {0, 7, 1, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Dsp::Filter& f = *c.filter;
    // Asserting the count first keeps c.ids[i] in range in the loop below.
    ASSERT_EQ(f.ParamCount(), static_cast<int>(c.ids.size()));
    for (int i = 0; i < f.ParamCount(); ++i) {
      EXPECT_EQ(f.DescribeParam(i).Id(), c.ids[i]) << "index " << i;
      // Exact equality holds because no ApplyParamValues has run, so each stored value is still
      // the default.
      EXPECT_EQ(f.GetParam(i), f.DescribeParam(i).DefaultValue()) << "index " << i;
      EXPECT_EQ(f.FindParamIndex(c.ids[i]), i);
    }
    EXPECT_EQ(f.DescribeParam(f.ParamCount()).Id(), Dsp::kIdNone);
    EXPECT_EQ(f.DescribeParam(-1).Id(), Dsp::kIdNone);
    // No layout uses an id past kIdRippleDb, so its lookup has to fail.
    EXPECT_EQ(f.FindParamIndex(Dsp::kIdRippleDb + 1), -1);
    EXPECT_EQ(f.ChannelCount(), 2);
  }
}

TEST(DspParamInfo, OrderRangeFollowsTheDesign) {
  auto cheb = Make<Dsp::ChebyshevI::Design::LowPass<4>>();
  // Index 1 is the order in the Chebyshev and Butterworth layouts, and its Max is the order given
  // as the template argument.
  EXPECT_EQ(cheb->DescribeParam(1).Max(), 4.0);
  auto band = Make<Dsp::Butterworth::Design::BandPass<2>>();
  EXPECT_EQ(band->DescribeParam(1).Max(), 2.0);
}

// AssignById writes the stored value that a caption reads back; an unknown id changes nothing.
TEST(DspParamInfo, AssignByIdStoresTheValue) {
  auto f = Make<Dsp::RBJ::Design::LowPass>();
  f->AssignById(Dsp::kIdFrequency, 469.5);
  EXPECT_EQ(f->GetParam(f->FindParamIndex(Dsp::kIdFrequency)), 469.5);
  const Dsp::Params before = f->GetParams();
  // The RBJ low-pass layout {0, 1, 2} holds no gain id, so every stored parameter must stay as it
  // was.
  f->AssignById(Dsp::kIdGain, 3.0);
  EXPECT_EQ(f->GetParams(), before);
}

}  // namespace
