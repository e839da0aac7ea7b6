// The editor's sections as the plug-in builds them: every control at its index, page, place,
// parameter, bitmap, first text and tool-tip (against a reviewed listing in the tests' data),
// the sections' index ranges, the controls the plug-in keeps, which parameters have controls,
// tool-tips, and that the mouse reaches every interactive control.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhCaptionControl.h"
#include "editor/controls/IQhCurve.h"
#include "editor/controls/IQhCurve2.h"
#include "editor/controls/IQhDistoPresetMenu.h"
#include "editor/controls/IQhFilterUnitMenu.h"
#include "editor/controls/IQhLfoSignalTypePresetMenu.h"
#include "editor/controls/IQhNoteModePresetMenu.h"
#include "editor/controls/IQhWaveformPresetMenu.h"
#include "editor/controls/IQhHostInfoText.h"
#include "editor/controls/IQhMaxLevelText.h"
#include "editor/controls/IQhModeSwitch.h"
#include "editor/controls/IQhPlayButton.h"
#include "editor/controls/IQhTabButton.h"
#include "editor/controls/IQhVuEyeDrawer.h"
#include "editor/controls/IQhWaveDrawer.h"
#include "editor/controls/IQhFreezeButton.h"
#include "editor/controls/IZoomTextControl.h"
#include "editor/layout/ParameterTable.h"
#include "platform/iplug/BitmapCache.h"
#include "platform/iplug/EmbeddedResources.h"
#include "platform/iplug/IBitmapControl.h"
#include "platform/iplug/ICaptionControl.h"
#include "platform/iplug/IGraphicsWin.h"
#include "platform/iplug/IKnobMultiControl.h"
#include "platform/iplug/ITextControl.h"
#include "presets/FactoryPresets.h"

namespace P = ParameterIndex;

namespace {

// The reviewed listing that the first test compares against and, when KV_UPDATE_REFERENCES is set,
// overwrites.
const char* const kLayoutFile = KV_TEST_DATA_DIR "/editor/layout.txt";

std::string KindOf(const IControl& c) {
  int status = 0;
  // Demangles the dynamic type through the Itanium C++ ABI so the listing shows readable class
  // names; the returned buffer is heap memory owned by the caller.
  char* name = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
  // If demangling fails, the raw typeid name is used instead; std::free on a null pointer does
  // nothing.
  std::string kind = status == 0 && name ? name : typeid(c).name();
  std::free(name);
  return kind;
}

// The resource a bitmap control shows, or 0.
int ResourceOf(const IControl& c) {
  // Only bitmap controls that hold a bitmap have a resource; every other control lists as 0.
  const auto* b = dynamic_cast<const IBitmapControl*>(&c);
  if (!b || !b->GetBitmap().Bitmap) return 0;
  // Looks up each embedded resource's number in the cache and compares the cached bitmap pointer
  // with the control's, so two controls showing the same picture list the same number.
  for (int i = 0; i < EmbeddedResourceCount(); ++i) {
    const int n = EmbeddedResourceTable()[i].Number;
    if (BitmapCache::Instance().Find(n) == b->GetBitmap().Bitmap) return n;
  }
  // A bitmap that matches no embedded resource lists as -1, which keeps it apart from the 0 for no
  // bitmap.
  return -1;
}

std::string Escaped(const char* text) {
  std::string out;
  // A newline becomes the two characters backslash and n, so a multi-line text keeps its control
  // on one listing line.
  for (const char* p = text; *p; ++p) out += *p == '\n' ? std::string("\\n") : std::string(1, *p);
  return out;
}

class SectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plug = std::make_unique<KromVelto>(nullptr);
    g = plug->Graphics();
    ASSERT_NE(g, nullptr);
    // A control in several lists keeps the last page assigned here (about over scope over synth);
    // a control in none gets no entry.
    for (int i : plug->EditorSide().SynthPageControls) page[i] = "synth";
    for (int i : plug->EditorSide().ScopePageControls) page[i] = "scope";
    for (int i : plug->EditorSide().AboutPageControls) page[i] = "about";
  }

  const char* PageOf(int index) const {
    auto it = page.find(index);
    // "-" marks a control that is on no page list.
    return it == page.end() ? "-" : it->second;
  }

  // One line per control, in index order.
  std::string Listing() const {
    std::ostringstream out;
    // Index order is the order in which the controls were added to the graphics, and that order is
    // what the listing pins down.
    for (int i = 0; i < g->NControls(); ++i) {
      const IControl& c = *g->GetControl(i);
      const IntRect r = c.GetRect();
      char line[512];
      // Fixed columns: index, page, dynamic type, the left, top, right and bottom of the
      // rectangle, the bound parameter (negative when unbound), the bitmap resource and the
      // current value to four decimals; snprintf cuts a line longer than 512 bytes.
      std::snprintf(line, sizeof line, "%3d %-5s %-36s %4d %4d %4d %4d p%-3d b%-4d v%.4f", i, PageOf(i),
                    KindOf(c).c_str(), r.Left, r.Top, r.Right, r.Bottom, c.ParamIdx(), ResourceOf(c), c.GetValue());
      out << line;
      // Knobs also list their gearing.
      if (const auto* knob = dynamic_cast<const IKnobMultiControl*>(&c)) out << " gearing " << knob->Gearing();
      // Because of the else, a control that casts to IQhCaptionControl lists its format, scale,
      // offset and unit, and never the plain caption's label flag.
      if (const auto* caption = dynamic_cast<const IQhCaptionControl*>(&c)) {
        char format[96];
        std::snprintf(format, sizeof format, " format %d scale %g offset %g unit \"%s\"", caption->GetFormat(),
                      caption->Scale(), caption->Offset(), caption->Unit());
        out << format;
      } else if (const auto* plain = dynamic_cast<const ICaptionControl*>(&c)) {
        out << (plain->ShowsLabel() ? " with label" : " without label");
      }
      // Texts, captions and menus draw with their style.
      if (dynamic_cast<const ITextControl*>(&c) || KindOf(c).find("Menu") != std::string::npos) {
        const TextStyle& st = c.GetTextStyle();
        char style[96];
        std::snprintf(style, sizeof style, " style %s %d align %d argb %d,%d,%d,%d", st.Font.c_str(), st.Size, st.Alignment,
                      st.Color.Alpha, st.Color.Red, st.Color.Green, st.Color.Blue);
        out << style;
      }
      const auto* text = dynamic_cast<const ITextControl*>(&c);
      // Captions are left out here, so only plain texts list their first text, quoted and escaped.
      if (text && !dynamic_cast<const ICaptionControl*>(&c)) {
        char t[256];
        text->GetText(t, sizeof t);
        out << " \"" << Escaped(t) << "\"";
      }
      // A tool-tip appears only when it is set, so a line without "tip" means an empty one.
      if (!c.Tooltip().IsEmpty()) out << " tip \"" << c.Tooltip().Get() << "\"";
      out << "\n";
    }
    return out.str();
  }

  void ShowPageOf(int index) {
    // Every control not on the scope or about list, including those on no list, is shown with the
    // synth tab.
    const std::string p = PageOf(index);
    if (p == "scope")
      plug->ShowScopeTab();
    else if (p == "about")
      plug->ShowAboutTab();
    else
      plug->ShowSynthTab();
  }

  std::unique_ptr<KromVelto> plug;
  IGraphicsWin* g = nullptr;
  std::map<int, const char*> page;
};

}  // namespace

// The listing was checked row by row against the layout tables; a change of order, place,
// parameter, bitmap, first text or tool-tip shows here. KV_UPDATE_REFERENCES=1 rewrites it.
TEST_F(SectionsTest, EveryControlAtItsIndexWithItsPlaceParameterBitmapAndText) {
  // The listing is built before any page switch or parameter change, so it shows the controls as
  // first built.
  const std::string actual = Listing();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read back; with the variable set, the test compares the listing with itself.
  if (std::getenv("KV_UPDATE_REFERENCES")) std::ofstream(kLayoutFile) << actual;
  std::ifstream in(kLayoutFile);
  ASSERT_TRUE(in) << kLayoutFile;
  std::stringstream expected;
  expected << in.rdbuf();
  std::istringstream a(actual), e(expected.str());
  std::string aLine, eLine;
  int line = 0;
  while (std::getline(e, eLine)) {
    ++line;
    // A listing shorter than the reference stops here and names the first missing line.
    ASSERT_TRUE(std::getline(a, aLine)) << "controls end before line " << line << ": " << eLine;
    EXPECT_EQ(aLine, eLine) << "line " << line;
  }
  // A listing longer than the reference fails on its first extra line.
  EXPECT_FALSE(std::getline(a, aLine)) << "a control beyond the listing: " << aLine;
}

TEST_F(SectionsTest, SectionsOccupyTheirIndexRangesInBuilderOrder) {
  struct Section {
    const char* name;
    int first;
    int count;
    const char* page;
  };
  // The counts of the layout tables; each section starts where the one before ends.
  const Section sections[] = {
      {"pitch envelope", 5, 15, "synth"}, {"oscillator 1", 20, 63, "synth"},  {"oscillator 2", 83, 63, "synth"},
      {"oscillator 3", 146, 63, "synth"}, {"volume envelope", 209, 29, "synth"}, {"filter envelope", 238, 23, "synth"},
      {"unison", 261, 6, "synth"},        {"FM", 267, 3, "synth"},             {"global transpose", 270, 6, "synth"},
      {"sub-oscillator", 276, 10, "synth"}, {"pitch-bend range", 286, 3, "synth"}, {"filter unit", 289, 22, "synth"},
      {"modulation", 311, 20, "synth"},   {"distortion", 331, 37, "synth"},    {"equaliser", 368, 13, "synth"},
      {"tempo delay", 381, 16, "synth"},  {"output", 397, 13, "synth"},        {"preset bar", 410, 8, "synth"},
      {"info bar", 418, 5, "synth"},      {"design-tool banner", 423, 1, "synth"}, {"64-bit badge", 424, 1, "-"},
      {"about page", 425, 10, "about"},   {"scope page", 435, 14, "scope"},
  };
  // Indices below 5 belong to none of the sections listed; the first section starts at 5.
  int next = 5;
  for (const Section& s : sections) {
    SCOPED_TRACE(s.name);
    // Each section must start where the one before ended, so a section that gains or loses a
    // control shifts every later start and fails here.
    EXPECT_EQ(s.first, next);
    // Every control in the range must be on the section's page; the badge expects "-" because it
    // is on no page list.
    for (int i = s.first; i < s.first + s.count; ++i) EXPECT_STREQ(PageOf(i), s.page) << i;
    next = s.first + s.count;
  }
  // The last section ends at 435 + 14 = 449, which must be the whole control count.
  EXPECT_EQ(g->NControls(), next);
  EXPECT_EQ(plug->EditorSide().SynthPageControls.size(), 420u);
  EXPECT_EQ(plug->EditorSide().ScopePageControls.size(), 14u);
  EXPECT_EQ(plug->EditorSide().AboutPageControls.size(), 10u);
  // Each list is in the order of adding.
  for (const std::vector<int>* list : {&plug->EditorSide().SynthPageControls, &plug->EditorSide().ScopePageControls, &plug->EditorSide().AboutPageControls})
    for (std::size_t i = 1; i < list->size(); ++i) EXPECT_LT((*list)[i - 1], (*list)[i]);
}

TEST_F(SectionsTest, KeptControlsAreTheOnesTheEngineUpdates) {
  struct Kept {
    const IControl* control;
    int index;
    const char* firstText;  // null for controls without a text
  };
  // Each pointer the plug-in keeps must be the control at that index, and a kept text must still
  // show its first text, since no parameter has been applied yet.
  std::vector<Kept> kept = {
      {plug->EditorSide().PitchEnvelopePreview, 14, nullptr},
      {plug->EditorSide().VolumeEnvelopePreview, 210, nullptr},  {plug->EditorSide().VolumeAttackText, 211, "0.0 s"},
      {plug->EditorSide().VolumeDecayText, 212, "0.0 s"},        {plug->EditorSide().VolumeReleaseText, 213, "0.0 s"},
      {plug->EditorSide().VolumeVelocityText, 214, "0.0"},       {plug->EditorSide().VolumeAmountText, 215, "0.0"},
      {plug->EditorSide().FilterEnvelopePreview, 239, nullptr},  {plug->EditorSide().FilterEnvelopeAttackText, 240, "0.0 s"},
      {plug->EditorSide().FilterEnvelopeDecayText, 241, "0.0 s"}, {plug->EditorSide().FilterEnvelopeReleaseText, 242, "0.0 s"},
      {plug->EditorSide().FilterEnvelopeVelocityText, 243, "0.0"}, {plug->EditorSide().FilterEnvelopeAmountText, 244, "0.0"},
      {plug->EditorSide().UnisonText, 262, "voices"},            {plug->EditorSide().NoteFrequencyText, 275, "0.0 Hz (-)"},
      {plug->EditorSide().BendRangeText, 288, "+/-2"},           {plug->EditorSide().CutoffText, 303, "cutoff"},
      {plug->EditorSide().TransitionText, 305, "transition"},    {plug->EditorSide().FilterUnitBalanceText, 306, "filter balance text"},
      {plug->EditorSide().Filter1TypeMenu, 309, nullptr},        {plug->EditorSide().Filter2TypeMenu, 310, nullptr},
      {plug->EditorSide().RingWaveformText, 316, "ring form"},   {plug->EditorSide().CurveEditorView, 334, nullptr},
      {plug->EditorSide().CurvePreviewView, 335, nullptr},       {plug->EditorSide().InterpolationText, 338, "interpolation"},
      {plug->EditorSide().BitText, 343, "64 bit"},               {plug->EditorSide().RateText, 345, "44100 Hz"},
      {plug->EditorSide().GateText, 347, "-oo dB"},              {plug->EditorSide().ShaperWaveformText, 366, "shape"},
      {plug->EditorSide().ShaperModeText, 367, "shaper mode"},   {plug->EditorSide().EqBassText, 371, "0.0 dB"},
      {plug->EditorSide().EqMidText, 374, "0.0 dB"},             {plug->EditorSide().EqHighText, 377, "0.0 dB"},
      {plug->EditorSide().SweepText, 380, "freq."},              {plug->EditorSide().PlayButton, 417, nullptr},
      {plug->EditorSide().HostInfoTextControl, 419,
       "HOST SAMPLE RATE: 44100.00 Hz    TEMPO:  120.00 BPM    BLOCKSIZE: 1024 samples"},
      {plug->EditorSide().MaxLevelTextControl, 420, "MAXIMUM AUDIO LEVEL: -oo dB"},
      {plug->EditorSide().LeftEye, 426, nullptr},                {plug->EditorSide().RightEye, 427, nullptr},
      {plug->EditorSide().ScopeView, 437, nullptr},              {plug->EditorSide().FreezeButton, 438, nullptr},
      {plug->EditorSide().ZoomText, 441, "100 %"},
  };
  static const char* const kNumbers[] = {"01", "02", "03"};
  for (int k = 0; k < 3; ++k) {
    const KromVeltoEditorSide::OscillatorControls& osc = plug->EditorSide().Oscillators[k];
    // Oscillator sections are 63 controls long and start at 20, so the bases are 20, 83 and 146,
    // as in the section table; for example, the third oscillator's LFO rate knob is at 146 + 49 =
    // 195.
    const int base = 20 + 63 * k;
    kept.push_back({osc.WaveformNumberText, base + 2, kNumbers[k]});
    kept.push_back({osc.WaveformPreview, base + 3, nullptr});
    kept.push_back({osc.FilterBalanceText, base + 21, "filter balance text"});
    kept.push_back({osc.LfoRateKnob, base + 49, nullptr});
    kept.push_back({osc.LeftFilterTypeMenu, base + 61, nullptr});
    kept.push_back({osc.RightFilterTypeMenu, base + 62, nullptr});
  }
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.index);
    ASSERT_NE(k.control, nullptr);
    // The pointers must be equal, not just of the same type, so a kept pointer to another control
    // fails.
    EXPECT_EQ(g->GetControl(k.index), k.control);
    if (k.firstText) {
      const auto* text = dynamic_cast<const ITextControl*>(k.control);
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(text->TextEquals(k.firstText));
    }
  }
  // The second oscillator's rate knob is bound to that oscillator's own rate, not the first one's.
  EXPECT_EQ(plug->EditorSide().Oscillators[1].LfoRateKnob->ParamIdx(), P::OscillatorParameter(1, P::OscillatorRow::kLfoRate));
  // The curve editor holds the curve preview as its linked view.
  EXPECT_EQ(plug->EditorSide().CurveEditorView->LinkedView(), plug->EditorSide().CurvePreviewView);
  // The envelope plots put 0 on the bottom edge and 1 on the top edge of their 41 rows.
  EXPECT_DOUBLE_EQ(plug->EditorSide().VolumeEnvelopePreview->Scale(), 41.0);
  EXPECT_DOUBLE_EQ(plug->EditorSide().FilterEnvelopePreview->Centre(), 41.0);
}

TEST_F(SectionsTest, ParametersHaveExactlyTheControlsTheLayoutGivesThem) {
  // 0 no control (a menu or stepper serves it, or only the host does), 1 a knob, switch or
  // fader alone, 2 a knob and its caption.
  int expected[P::kCount] = {};
  // One count per oscillator row offset, applied the same way to every oscillator.
  const int oscillator[P::kOscillatorRowCount] = {1, 0, 2, 2, 2, 2, 2, 2, 1, 2, 2, 0, 0, 2, 1, 2, 0, 2, 2, 2, 2};
  for (int k = 0; k < P::kOscillatorCount; ++k)
    for (int o = 0; o < P::kOscillatorRowCount; ++o)
      expected[P::OscillatorParameter(k, static_cast<P::OscillatorRow>(o))] = oscillator[o];
  const std::pair<int, int> others[] = {
      {P::kVolumeEnvelopeAttack, 1}, {P::kVolumeEnvelopeDecay, 1}, {P::kVolumeEnvelopeSustain, 2},
      {P::kVolumeEnvelopeRelease, 1}, {P::kVolumeEnvelopeDuration, 2},
      {P::kVolumeEnvelopeVelocity, 1}, {P::kVolumeEnvelopeAmount, 1}, {P::kFilterEnvelopeAttack, 1},
      {P::kFilterEnvelopeDecay, 1}, {P::kFilterEnvelopeSustain, 2}, {P::kFilterEnvelopeRelease, 1},
      {P::kFilterEnvelopeDuration, 2}, {P::kFilterEnvelopeVelocity, 1},
      {P::kFilterEnvelopeAmount, 1}, {P::kFilterEnvelopeToDistortion, 0},
      {P::kFilterEnvelopeToDynamicShaper, 0}, {P::kAdsrEnvelopeShape, 2}, {P::kSubOscAmount, 2},
      {P::kSubOscSolo, 1}, {P::kSubOscToFilter, 1}, {P::kSubOscToFm, 1}, {P::kSubOscClick, 2},
      {P::kGlobalTranspose, 1}, {P::kNoteTransposeMode, 0}, {P::kPitchBendRange, 1},
      {P::kPitchEnvelopeOnOff, 1}, {P::kPitchEnvelopeAmount, 2}, {P::kPitchEnvelopeDuration, 2},
      {P::kPitchEnvelopePower, 2}, {P::kPitchEnvelopeDown, 2}, {P::kUnisonVoices, 1},
      {P::kUnisonDetune, 2}, {P::kFmCarrierAmount, 2}, {P::kEqBassRange, 1}, {P::kEqMidRange, 1},
      {P::kEqHighRange, 1}, {P::kEqLowPassHighPassFilter, 1}, {P::kDistortionUnitOnOff, 1},
      {P::kDistortionAmount, 2}, {P::kDistortionType, 0}, {P::kDistortionMode, 1},
      {P::kDistortionCurveInterpolation, 0}, {P::kDynamicShaperAmount, 2},
      {P::kDynamicShaperInvertShape, 1}, {P::kDynamicShaperWaveform, 1}, {P::kDynamicShaperMode, 0},
      {P::kDynamicShaperPolarity, 1}, {P::kBitCrusherQuantization, 1}, {P::kSampleRateReduction, 1},
      {P::kGateCrackLevel, 1}, {P::kFilterUnitOnOff, 1}, {P::kFilterInputDrive, 2},
      {P::kFilterBalance, 1}, {P::kFilterCutoffFrequency, 1}, {P::kFilterResonanceBandwidth, 2},
      {P::kFilter1Type, 0}, {P::kFilter2Type, 0}, {P::kFilterTransitionSpeed, 1},
      {P::kModulationFxOnOff, 1}, {P::kRingModulationAmount, 2}, {P::kRingModulationFrequency, 2},
      {P::kRingModulationWaveform, 1}, {P::kPhaserDepth, 2}, {P::kPhaserFeedback, 2},
      {P::kPhaserRate, 2}, {P::kTempoDelayAmount, 2}, {P::kTempoDelayFeedback, 2},
      {P::kTempoDelayDamping, 2}, {P::kTempoDelaySpread, 2}, {P::kBypassAllEffects, 1},
      {P::kLimitOutput, 1}, {P::kOutputStereoPanning, 2}, {P::kOutputSaturation, 2},
      {P::kOutputDryWetMix, 2}, {P::kHqFilter, 0}, {P::kOutputVolume, 2},
  };
  // The entries in others replace the zeros; any parameter listed in neither table, such as a
  // reserved one, must have no control.
  for (auto [index, count] : others) expected[index] = count;
  std::vector<std::vector<const IControl*>> bound(P::kCount);
  for (int i = 0; i < g->NControls(); ++i) {
    const IControl* c = g->GetControl(i);
    // Unbound controls, with a negative index, are skipped.
    if (c->ParamIdx() < 0) continue;
    // Stops before an out-of-range index could be used to index bound.
    ASSERT_LT(c->ParamIdx(), P::kCount);
    bound[static_cast<std::size_t>(c->ParamIdx())].push_back(c);
  }
  for (int p = 0; p < P::kCount; ++p) {
    SCOPED_TRACE(p);
    // ASSERT ends the test at the first parameter with the wrong count, because the pair check
    // below depends on it.
    ASSERT_EQ(static_cast<int>(bound[p].size()), expected[p]);
    // A pair must be one knob and one caption, not two of either kind.
    if (expected[p] == 2) {
      int knobs = 0, captions = 0;
      for (const IControl* c : bound[p]) {
        knobs += dynamic_cast<const IKnobMultiControl*>(c) != nullptr;
        captions += dynamic_cast<const ICaptionControl*>(c) != nullptr;
      }
      EXPECT_EQ(knobs, 1);
      EXPECT_EQ(captions, 1);
    }
  }
}

TEST_F(SectionsTest, ToolTipsNameTheParameterOrTheBuildersText) {
  std::map<int, std::string> builders = {
      {271, "Note/Kick Mode Selection"},      {309, "Filter 1 Type Selection"},
      {310, "Filter 2 Type Selection"},       {334, "Distortion Curve Draw Area"},
      {335, "Distortion Curve Signal Preview"}, {339, "Distortion Curve Selection"},
      {352, "Distortion Curve Interpolation"}, {354, "Restore Original Curve"},
      {414, "Program Load Button"},           {415, "Program Save Button"},
      {416, "Factory Preset Selection"},      {422, "Reset Max Signal Level"},
  };
  for (int k = 0; k < 3; ++k) {
    const int base = 20 + 63 * k;
    builders[base + 4] = "Waveform Selection";
    // Both filter-type steppers of an oscillator share one tip.
    builders[base + 19] = builders[base + 20] = "Select Next Filter";
    // The first oscillator's waveform stepper tips begin with "Select"; those of the other two do
    // not.
    builders[base + 37] = k == 0 ? "Select Previous Waveform" : "Previous Waveform";
    builders[base + 38] = k == 0 ? "Select Next Waveform" : "Next Waveform";
    builders[base + 40] = "LFO Signal Mode Selection";
    builders[base + 61] = "Left Filter Type Selection";
    builders[base + 62] = "Right Filter Type Selection";
  }
  for (int i = 0; i < g->NControls(); ++i) {
    const IControl* c = g->GetControl(i);
    SCOPED_TRACE(i);
    if (c->ParamIdx() >= 0) {
      // A bound control's tip is its parameter's name, and that name is never empty.
      EXPECT_STREQ(c->Tooltip().Get(), plug->GetParam(c->ParamIdx())->Name());
      EXPECT_STRNE(c->Tooltip().Get(), "");
    } else {
      auto it = builders.find(i);
      // An unbound control has the builder's text when builders lists its index, and no tip
      // otherwise.
      EXPECT_STREQ(c->Tooltip().Get(), it == builders.end() ? "" : it->second.c_str());
    }
  }
  // 83 + 29 = 112 is the control 29 places into the second oscillator's section, and its tip
  // carries both of the oscillator's 2s.
  EXPECT_STREQ(g->GetControl(83 + 29)->Tooltip().Get(), "Osc2 LFO2 to Pan");
}

TEST_F(SectionsTest, EveryParameterIsDeclaredWithProgramZerosValue) {
  // The expected defaults come from the first factory program, read slot by slot.
  const ProgramValues first = BuildFactoryPresets()[0].Values();
  for (int i = 0; i < P::kCount; ++i) {
    SCOPED_TRACE(i);
    const PluginParameter* p = plug->GetParam(i);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Name(), ParameterName(i));
    if (i == P::kNeverDeclared) {
      EXPECT_STREQ(p->Name(), "");
      continue;
    }
    const int slot = ProgramValues::SlotForIndex(i);
    // An index without a program slot defaults to 0.0.
    EXPECT_DOUBLE_EQ(p->Default(), slot == ProgramSlot::kNone ? 0.0 : first[slot]);
  }
  // The framework pushed the defaults into the bound controls when the editor was attached.
  EXPECT_DOUBLE_EQ(g->GetControl(20 + 54)->GetValue(), 1.0);  // oscillator 1 volume knob
  EXPECT_DOUBLE_EQ(g->GetControl(421)->GetValue(), 1.0);      // limit output
}

// Pictures and texts placed over a knob, switch or curve let the mouse through to it, on every
// page: each control that takes the mouse is the topmost one somewhere in its rectangle.
TEST_F(SectionsTest, TheMouseReachesEveryInteractiveControl) {
  for (int i = 0; i < g->NControls(); ++i) {
    IControl* c = g->GetControl(i);
    // Only controls that take the mouse are checked; decorative ones may be fully covered.
    if (!c->WantsMouse()) continue;
    // Switches to the control's page first, because a control is only expected to be reached while
    // its page shows.
    ShowPageOf(i);
    // Clipped to the window, so a control that reaches past the edge is only searched where it can
    // be hit.
    const IntRect r = c->GetRect().Intersect(g->Bounds());
    bool reached = false;
    for (int y = r.Top; y < r.Bottom && !reached; ++y)
      for (int x = r.Left; x < r.Right && !reached; ++x) reached = g->ControlIndexAt(x, y) == i;
    EXPECT_TRUE(reached) << i << " " << KindOf(*c);
  }
  // The three places where a later text lies over an interactive control.
  plug->ShowSynthTab();
  EXPECT_EQ(g->ControlIndexAt(900, 512), 334);  // "shaper mode" over the curve editor
  EXPECT_EQ(g->ControlIndexAt(400, 726), 283);  // "Sub-Osc Target:" over the filter switch
  plug->ShowAboutTab();
  EXPECT_EQ(g->ControlIndexAt(990, 686), 432);  // the web link text over its icon
  // Just beside the link text, the icon itself is the topmost control.
  EXPECT_EQ(g->ControlIndexAt(1080, 686), 431);
}

// The menus are bound to no parameter; each reads and writes the one it serves.
TEST_F(SectionsTest, MenusServeTheirParameters) {
  using Row = P::OscillatorRow;
  // Maps each menu's index to the parameter it must serve; the oscillator menus are added below at
  // their offsets from each base.
  std::map<int, int> served = {{271, P::kNoteTransposeMode},
                               {309, P::kFilter1Type},
                               {310, P::kFilter2Type},
                               {339, P::kDistortionType}};
  for (int k = 0; k < 3; ++k) {
    const int base = 20 + 63 * k;
    served[base + 4] = P::OscillatorParameter(k, Row::kWaveform);
    served[base + 40] = P::OscillatorParameter(k, Row::kLfoWaveform);
    served[base + 61] = P::OscillatorParameter(k, Row::kFilterTypeLeft);
    served[base + 62] = P::OscillatorParameter(k, Row::kFilterTypeRight);
  }
  // Each of the five menu types reports its parameter through its own ParamIndex; any other
  // control gives -1 and is skipped.
  auto paramOf = [](const IControl* c) {
    if (auto* m = dynamic_cast<const IQhFilterUnitMenu*>(c)) return m->ParamIndex();
    if (auto* m = dynamic_cast<const IQhWaveformPresetMenu*>(c)) return m->ParamIndex();
    if (auto* m = dynamic_cast<const IQhLfoSignalTypePresetMenu*>(c)) return m->ParamIndex();
    if (auto* m = dynamic_cast<const IQhDistoPresetMenu*>(c)) return m->ParamIndex();
    if (auto* m = dynamic_cast<const IQhNoteModePresetMenu*>(c)) return m->ParamIndex();
    return -1;
  };
  int menus = 0;
  for (int i = 0; i < g->NControls(); ++i) {
    const int p = paramOf(g->GetControl(i));
    if (p < 0) continue;
    ++menus;
    SCOPED_TRACE(i);
    // A menu at an index missing from the table fails here, and the ASSERT also keeps served[i]
    // from inserting a new entry.
    ASSERT_TRUE(served.count(i));
    EXPECT_EQ(p, served[i]);
    // The menu itself is bound to no parameter.
    EXPECT_EQ(g->GetControl(i)->ParamIdx(), -1);
  }
  // The equal counts together with the membership check mean every listed index holds a menu.
  EXPECT_EQ(menus, static_cast<int>(served.size()));
}

TEST_F(SectionsTest, SteppersStepTheirParameterThroughItsProgramSlot) {
  struct Row {
    int index;
    int param;
    int positions;
    bool wrap;
    int direction;  // 1 next, 0 previous
  };
  // For example, 350 and 351 step through the 42 distortion types down and up without wrapping,
  // while the filter-type steppers wrap.
  std::vector<Row> rows = {
      {300, P::kFilter1Type, 4, true, 1},
      {301, P::kFilter2Type, 6, true, 1},
      {350, P::kDistortionType, 42, false, 0},
      {351, P::kDistortionType, 42, false, 1},
      {352, P::kDistortionCurveInterpolation, 5, true, 1},
      {362, P::kDynamicShaperMode, 4, true, 1},
  };
  for (int k = 0; k < 3; ++k) {
    const int base = 20 + 63 * k;
    auto param = [k](P::OscillatorRow row) { return P::OscillatorParameter(k, row); };
    rows.push_back({base + 19, param(P::OscillatorRow::kFilterTypeLeft), 5, true, 1});
    rows.push_back({base + 20, param(P::OscillatorRow::kFilterTypeRight), 5, true, 1});
    rows.push_back({base + 37, param(P::OscillatorRow::kWaveform), 41, false, 0});
    rows.push_back({base + 38, param(P::OscillatorRow::kWaveform), 41, false, 1});
  }
  int steppers = 0;
  // Counts every IQhModeSwitch in the window, so a stepper missing from rows is caught.
  for (int i = 0; i < g->NControls(); ++i) steppers += dynamic_cast<const IQhModeSwitch*>(g->GetControl(i)) != nullptr;
  EXPECT_EQ(steppers, static_cast<int>(rows.size()));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    const auto* s = dynamic_cast<const IQhModeSwitch*>(g->GetControl(r.index));
    ASSERT_NE(s, nullptr);
    // Steppers are unbound and reach their parameter only through SteppedParam.
    EXPECT_EQ(s->ParamIdx(), -1);
    EXPECT_EQ(s->SteppedParam(), r.param);
    EXPECT_EQ(s->Positions(), r.positions);
    EXPECT_EQ(s->Wraps(), r.wrap);
    EXPECT_EQ(s->GetDirection(), r.direction);
  }
}

// Once the host has opened the plug-in (every parameter applied), the kept texts show the
// engine's values in their update formats: none still holds its first text at the first paint.
TEST_F(SectionsTest, TheHostsOpenReplacesTheFirstTexts) {
  // Applies every parameter in turn, as the host's open does, before any text is read.
  for (int i = 0; i < KromVelto::kParameterCount; ++i) plug->HandleParamChange(i);
  struct Text {
    const ITextControl* control;
    const char* first;
  };
  std::vector<Text> texts = {
      {plug->EditorSide().VolumeAttackText, "0.0 s"},       {plug->EditorSide().VolumeDecayText, "0.0 s"},
      {plug->EditorSide().VolumeReleaseText, "0.0 s"},      {plug->EditorSide().VolumeVelocityText, "0.0"},
      {plug->EditorSide().VolumeAmountText, "0.0"},         {plug->EditorSide().FilterEnvelopeAttackText, "0.0 s"},
      {plug->EditorSide().FilterEnvelopeDecayText, "0.0 s"}, {plug->EditorSide().FilterEnvelopeReleaseText, "0.0 s"},
      {plug->EditorSide().FilterEnvelopeVelocityText, "0.0"}, {plug->EditorSide().FilterEnvelopeAmountText, "0.0"},
      {plug->EditorSide().UnisonText, "voices"},            {plug->EditorSide().BendRangeText, "+/-2"},
      {plug->EditorSide().CutoffText, "cutoff"},            {plug->EditorSide().TransitionText, "transition"},
      {plug->EditorSide().FilterUnitBalanceText, "filter balance text"}, {plug->EditorSide().RingWaveformText, "ring form"},
      {plug->EditorSide().InterpolationText, "interpolation"}, {plug->EditorSide().BitText, "64 bit"},
      {plug->EditorSide().RateText, "44100 Hz"},            {plug->EditorSide().GateText, "-oo dB"},
      {plug->EditorSide().ShaperWaveformText, "shape"},     {plug->EditorSide().ShaperModeText, "shaper mode"},
      {plug->EditorSide().EqBassText, "0.0 dB"},            {plug->EditorSide().EqMidText, "0.0 dB"},
      {plug->EditorSide().EqHighText, "0.0 dB"},            {plug->EditorSide().SweepText, "freq."},
  };
  // Each oscillator's balance text also starts as "filter balance text".
  for (const KromVeltoEditorSide::OscillatorControls& osc : plug->EditorSide().Oscillators) texts.push_back({osc.FilterBalanceText, "filter balance text"});
  for (const Text& t : texts) {
    char now[256];
    t.control->GetText(now, sizeof now);
    // Each text must have been rewritten and must not be empty.
    EXPECT_STRNE(now, t.first);
    EXPECT_STRNE(now, "");
  }
  // The update format differs from the first text by a single space: "+/- 2" against "+/-2".
  EXPECT_TRUE(plug->EditorSide().BendRangeText->TextEquals("+/- 2"));
  // After the open, the first oscillator's balance text shows "100.0% / 0.0%".
  EXPECT_TRUE(plug->EditorSide().Oscillators[0].FilterBalanceText->TextEquals("100.0% / 0.0%"));
}
