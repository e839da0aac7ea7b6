// Captions, value texts, the scope, the level eyes and the info-bar texts: what they show after
// the host, the editor or the audio changed something.
#include <string>

#include "base/ParameterIds.h"
#include "editor/controls/IQhCaptionControl.h"
#include "editor/controls/IQhCurve.h"
#include "editor/controls/IQhFreezeButton.h"
#include "editor/controls/IQhHostInfoText.h"
#include "editor/controls/IQhMaxLevelText.h"
#include "editor/controls/IQhResetButton.h"
#include "editor/controls/IQhScopeHollowFilledSelectionButton.h"
#include "editor/controls/IQhScopeWaveSelectionButton.h"
#include "editor/controls/IQhVuEyeDrawer.h"
#include "editor/controls/IQhWaveDrawer.h"
#include "editor/controls/IQhZoomSwitch.h"
#include "editor/controls/IZoomTextControl.h"
#include "platform/iplug/IKnobMultiControl.h"
#include "platform/iplug/ITextControl.h"
#include "tests/unit/controls/ControlRig.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;

namespace {

using controls_test::ControlRig;

// Copies a control's text out through a fixed 256-byte buffer, so every text these tests compare
// has to fit in it.
std::string Text(const ITextControl* c) {
  char text[256];
  c->GetText(text, sizeof text);
  return text;
}

// Adds only a label factory to ControlRig; each test places its own controls and drives them
// through the plug-in, the graphics object and rendered audio.
class DisplaysTest : public ControlRig {
 protected:
  // Each label sits in the same small rect in the editor's label style. The tests store these
  // labels in EditorSide slots so that the plug-in's own update code, not the test, writes their
  // text.
  ITextControl* Label(const char* text = "") {
    return Place(new ITextControl(plug.get(), IntRect{10, 10, 70, 26}, plug->EditorSide().LabelTextStyle, text));
  }
};

TEST_F(DisplaysTest, CaptionFormats) {
  // One row: the caption's format, its scale and unit suffix, the parameter it shows, the plain
  // value to set and the exact text expected.
  struct Case {
    int format;
    double scale;
    const char* unit;
    int param;
    double value;
    const char* text;
  };
  // Traced cases: kScaled1 shows 0.11 × 4000 = 440 with one decimal as 440.0Hz; kScaled3 shows 0.5
  // × 20 = 10 with three decimals; kPercent shows 0.25 as 25.0%. kPlusMinusOne maps 0.25 to 2 ×
  // 0.25 − 1 = −0.5, and kCentred maps 0.0 to 0.0 − 0.5. The decibel rows give 20·log10(1.259) ≈
  // 2.0 and show a zero value as -oo.
  const Case cases[] = {
      {IQhCaptionControl::kDecibels, 1, "", 4, 1.0, "0.0dB"},
      {IQhCaptionControl::kDecibels, 1, "", 4, 0.0, "-oodB"},
      {IQhCaptionControl::kDecibels, 1, "", 80, 1.259, "2.0dB"},  // the sub-oscillator's 1.259 at most
      {IQhCaptionControl::kPercent, 1, "", 5, 0.25, "25.0%"},
      {IQhCaptionControl::kPitch, 1, "", 7, 0.75, "6.000"},
      {IQhCaptionControl::kPlusMinusOne, 1, "", 3, 0.25, "-0.500"},
      {IQhCaptionControl::kCentred, 1, "", 6, 0.0, "-0.500"},
      {IQhCaptionControl::kScaled3, 20.0, "Hz", 13, 0.5, "10.000Hz"},
      {IQhCaptionControl::kScaled1, 4000.0, "Hz", 123, 0.11, "440.0Hz"},
      {IQhCaptionControl::kSyncMultiplier, 1, "", 15, 0.0, "off"},
      {IQhCaptionControl::kSyncMultiplier, 1, "", 15, 0.5, "1.0x"},
      {IQhCaptionControl::kSyncMultiplier, 1, "", 15, 1.0, "16.0x"},
  };
  for (const Case& c : cases) {
    // A new caption is placed for each case, at the same rect as the ones before it.
    auto* caption = Place(new IQhCaptionControl(plug.get(), IntRect{200, 200, 260, 216}, c.param,
                                                plug->EditorSide().LabelTextStyle, c.format, c.scale, 0.0, c.unit));
    // Dividing by the parameter's Max turns the plain value into the host's 0..1 value, so a value
    // equal to Max arrives as 1.0.
    plug->SetParamFromHost(c.param, c.value / plug->GetParam(c.param)->Max());
    // The text is read only after a redraw, the editor's idle pass.
    g->Redraw();
    // The streamed format and value show which row of the table failed.
    EXPECT_EQ(Text(caption), c.text) << "format " << c.format << " value " << c.value;
  }
}

TEST_F(DisplaysTest, ACaptionRedrawsItsTextAfterAHostChange) {
  const IntRect r{300, 300, 360, 316};
  // Bound to index 5 and driven through oscillator 0's saturation. The 100.0% check below holds
  // only while the two name the same parameter.
  auto* caption = Place(new IQhCaptionControl(plug.get(), r, 5, plug->EditorSide().LabelTextStyle, IQhCaptionControl::kPercent));
  plug->SetParamFromHost(P::OscillatorParameter(0, Row::kSaturation), 0.0);
  g->Redraw();
  // Pixels before the change, so that Changed can count what the new text repainted.
  const std::vector<uint32_t> before = Grab(r);
  plug->SetParamFromHost(P::OscillatorParameter(0, Row::kSaturation), 1.0);
  // The host change alone marks the caption dirty, before any redraw runs.
  EXPECT_TRUE(caption->IsDirty());
  // Redraw returns the area it painted, which has to cover the caption.
  const IntRect painted = g->Redraw();
  EXPECT_TRUE(painted.Intersects(r));
  EXPECT_EQ(Text(caption), "100.0%");
  EXPECT_GT(Changed(before, r), 20) << "the new text reached the pixels";
  // Nothing changed since: the next idle call draws nothing.
  EXPECT_TRUE(g->Redraw().IsEmpty());
}

TEST_F(DisplaysTest, KeptTextsAndPreviewsFollowTheirParameters) {
  plug->EditorSide().Oscillators[0].WaveformNumberText = Label("01");
  plug->EditorSide().Oscillators[0].WaveformPreview =
      Place(new IQhCurve(plug.get(), IntRect{90, 80, 195, 120}, plug->EditorSide().Oscillators[0].Preview, 105));
  plug->EditorSide().VolumeAmountText = Label();
  plug->EditorSide().GateText = Label();
  plug->EditorSide().BendRangeText = Label();
  plug->EditorSide().InterpolationText = Label();
  // The waveform text follows the normalised value: 1.0 shows 41 and 0.0 shows 01.
  plug->SetParamFromHost(P::OscillatorParameter(0, Row::kWaveform), 1.0);
  EXPECT_EQ(Text(plug->EditorSide().Oscillators[0].WaveformNumberText), "41");
  plug->SetParamFromHost(P::OscillatorParameter(0, Row::kWaveform), 0.0);
  EXPECT_EQ(Text(plug->EditorSide().Oscillators[0].WaveformNumberText), "01");
  plug->SetParamFromHost(P::kVolumeEnvelopeAmount, 0.0);
  // The two silent texts differ: the volume text has a space before dB and the gate text has none.
  EXPECT_EQ(Text(plug->EditorSide().VolumeAmountText), "-oo dB");
  plug->SetParamFromHost(P::kGateCrackLevel, 0.0);
  EXPECT_EQ(Text(plug->EditorSide().GateText), "-oodB");
  plug->SetParamFromHost(P::kPitchBendRange, 1.0);
  EXPECT_EQ(Text(plug->EditorSide().BendRangeText), "+/- 12");
  // A text is rewritten only when it changes.
  g->Redraw();
  // The value 1.0 is the same as before, so after the redraw above nothing may mark the text dirty
  // again.
  plug->SetParamFromHost(P::kPitchBendRange, 1.0);
  EXPECT_FALSE(plug->EditorSide().BendRangeText->IsDirty());
  // The preview follows the waveform: a new shape, marked for redraw.
  const std::vector<double> sine(plug->EditorSide().Oscillators[0].Preview, plug->EditorSide().Oscillators[0].Preview + 105);
  plug->SetParamFromHost(P::OscillatorParameter(0, Row::kWaveform), 0.5);
  EXPECT_TRUE(plug->EditorSide().Oscillators[0].WaveformPreview->IsDirty());
  EXPECT_NE(std::vector<double>(plug->EditorSide().Oscillators[0].Preview, plug->EditorSide().Oscillators[0].Preview + 105), sine);
}

TEST_F(DisplaysTest, NoteFrequencyTextIsWrittenByTheEditorFromWhatTheBlockLeft) {
  plug->EditorSide().NoteFrequencyText = Label("0.0 Hz (-)");
  plug->SetParamFromHost(P::kGlobalTranspose, 0.5);  // no transpose
  plug->SetParamFromHost(P::kNoteTransposeMode, 0.0);  // standard notes
  plug->SetActive(true);
  // A note-on for note 60 at velocity 100, with status 0x90 on the first channel.
  MidiMessage on{0, 0x90, 60, 100};
  plug->ReceiveMidiMessage(&on);
  Render(64);
  // Rendering leaves a value behind but writes no text. The text changes only at the redraw below.
  EXPECT_EQ(Text(plug->EditorSide().NoteFrequencyText), "0.0 Hz (-)") << "the audio thread writes no text";
  g->Redraw();
  EXPECT_EQ(Text(plug->EditorSide().NoteFrequencyText), "523.25Hz [C5]");
}

TEST_F(DisplaysTest, LfoRateKnobsGreyWhileSyncedOrLinkedAndSynced) {
  // One rate knob for each of the three oscillators, 50 pixels apart.
  for (int k = 0; k < 3; ++k)
    plug->EditorSide().Oscillators[k].LfoRateKnob =
        Place(new IKnobMultiControl(plug.get(), 100 + 50 * k, 600, P::OscillatorParameter(k, Row::kLfoRate), Bitmap(1041, 128)));
  const auto greyed = [&] {
    return std::vector<bool>{plug->EditorSide().Oscillators[0].LfoRateKnob->IsGrayed(), plug->EditorSide().Oscillators[1].LfoRateKnob->IsGrayed(),
                             plug->EditorSide().Oscillators[2].LfoRateKnob->IsGrayed()};
  };
  // Sets six indices to 0 so that no knob starts greyed. The first check depends on this.
  for (int param : {14, 15, 35, 36, 56, 57}) plug->SetParamFromHost(param, 0.0);
  EXPECT_EQ(greyed(), (std::vector<bool>{false, false, false}));
  // Tempo sync on oscillator 0 alone greys only that oscillator's knob.
  plug->SetParamFromHost(P::OscillatorParameter(0, Row::kLfoTempoSync), 0.5);
  EXPECT_EQ(greyed(), (std::vector<bool>{true, false, false}));
  // With oscillator 0 still synced, linking all LFOs greys all three knobs.
  plug->SetParamFromHost(P::OscillatorParameter(0, Row::kLinkAllLfos), 1.0);
  EXPECT_EQ(greyed(), (std::vector<bool>{true, true, true}));
  plug->SetParamFromHost(P::OscillatorParameter(0, Row::kLfoTempoSync), 0.0);
  plug->SetParamFromHost(P::OscillatorParameter(0, Row::kLinkAllLfos), 0.0);
  // Both settings cleared: no knob stays greyed.
  EXPECT_EQ(greyed(), (std::vector<bool>{false, false, false}));
}

TEST_F(DisplaysTest, ScopeTraceAppearsAfterAudioAndFreezeKeepsIt) {
  auto* scope = Place(new IQhWaveDrawer(plug.get(), IntRect{120, 110, 1100, 430}), KromVeltoEditorSide::kScopePage);
  plug->EditorSide().ScopeView = scope;
  // The rect is 320 pixels tall, so a scale of 80 is a quarter of it and the lower centre at 240
  // is three quarters down.
  EXPECT_EQ(scope->Scale(), 80.0);
  EXPECT_EQ(scope->LowerCentre(), 240.0);
  auto* freeze = Place(new IQhFreezeButton(plug.get(), 120, 430, Bitmap(1314, 2)), KromVeltoEditorSide::kScopePage);
  // The scope tab is shown before the first redraw, so the controls placed on kScopePage are the
  // ones painted.
  plug->ShowScopeTab();
  plug->SetActive(true);
  g->Redraw();
  const IntRect r = scope->GetRect();
  const std::vector<uint32_t> empty = Grab(r);
  // A loud note: the output trace swings away from the lane lines.
  PlayLoudNote();
  // 40 blocks of 1024 samples, 40960 in all, are rendered before the trace is checked.
  for (int b = 0; b < 40; ++b) Render(1024);
  EXPECT_TRUE(scope->IsDirty());
  g->Redraw();
  EXPECT_GT(Changed(empty, r), 2000) << "the trace reached the pixels";

  Click(freeze);
  EXPECT_TRUE(plug->EditorSide().ScopeFrozen.load());
  // A copy of the ring, so its write position can be compared after the frozen blocks.
  const ScopeRing before = plug->Scope();
  for (int b = 0; b < 4; ++b) Render(1024);
  EXPECT_EQ(plug->Scope().writePosition, before.writePosition) << "frozen: no points are added";
  Click(freeze);
  EXPECT_FALSE(plug->EditorSide().ScopeFrozen.load());
  const int w = before.writePosition;
  // Unfreezing adds exactly 20 points, and the position wraps modulo kPoints. For example, a
  // position 5 short of kPoints ends up at 15.
  EXPECT_EQ(plug->Scope().writePosition, (w + 20) % ScopeRing::kPoints);
  // The 20 added points all carry the gap flag, starting at the old write position.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(plug->Scope().points[static_cast<std::size_t>((w + i) % ScopeRing::kPoints)].gap);

  // Draw modes and traces switch from their buttons.
  auto* mode = Place(new IQhScopeHollowFilledSelectionButton(plug.get(), 209, 435, Bitmap(1321, 3)), KromVeltoEditorSide::kScopePage);
  // Each click toggles the draw mode between 2 and 0, and the button's value goes between 1.0 and
  // 0.0 with it.
  Click(mode);
  EXPECT_EQ(scope->DrawMode(), 2);
  EXPECT_DOUBLE_EQ(mode->GetValue(), 1.0);
  Click(mode);
  EXPECT_EQ(scope->DrawMode(), 0);
  EXPECT_DOUBLE_EQ(mode->GetValue(), 0.0);
  // A selection button for trace 4. One click turns that trace on and sets the button's value to
  // 1.0.
  auto* trace4 = Place(new IQhScopeWaveSelectionButton(plug.get(), 465, 435, Bitmap(1318, 2), 4, false), KromVeltoEditorSide::kScopePage);
  Click(trace4);
  EXPECT_TRUE(scope->TraceOn(4));
  EXPECT_DOUBLE_EQ(trace4->GetValue(), 1.0);
}

TEST_F(DisplaysTest, ZoomStepsKeepTheirLimitsApartAndTheTextChangesOnlyWithThePercent) {
  plug->ShowScopeTab();
  plug->EditorSide().ZoomText = Place(new IZoomTextControl(plug.get(), IntRect{971, 441, 1071, 457}, plug->EditorSide().ZoomTextStyle), KromVeltoEditorSide::kScopePage);
  auto* out = Place(new IQhZoomSwitch(plug.get(), 945, 435, Bitmap(1212, 2), 1), KromVeltoEditorSide::kScopePage);
  auto* in = Place(new IQhZoomSwitch(plug.get(), 1070, 435, Bitmap(1213, 2), 0), KromVeltoEditorSide::kScopePage);
  // One right-click on zoom-out gives a 1.4 s window, shown as 60 %.
  Click(out, Right());
  EXPECT_NEAR(plug->EditorSide().ScopeWindowSeconds.load(), 1.4, 1e-12);
  EXPECT_EQ(Text(plug->EditorSide().ZoomText), "60 %");
  // Ten right-clicks on zoom-in run past the limit. The window stops at 0.1 s, shown as 400 %.
  for (int i = 0; i < 10; ++i) Click(in, Right());
  EXPECT_DOUBLE_EQ(plug->EditorSide().ScopeWindowSeconds.load(), 0.1);
  EXPECT_EQ(Text(plug->EditorSide().ZoomText), "400 %");
  g->Redraw();
  // Wheeling at the limit leaves the percent where it is, so the text is not rewritten.
  g->OnMouseWheel(1000, 445, MouseState{}, 1);  // over the text: the percent is already at 400
  EXPECT_FALSE(plug->EditorSide().ZoomText->IsDirty());
  // A direct zoom call at the limit also leaves the percent at 400.
  plug->ZoomScope(false, 0.0);
  EXPECT_EQ(plug->ZoomPercent(), 400);
}

TEST_F(DisplaysTest, LevelEyeLightsAfterALoudBlockAndTheHeldPeakShowsAndResets) {
  auto* eye = Place(new IQhVuEyeDrawer(plug.get(), IntRect{482, 194, 570, 238}, &plug->LevelEyes(), true), KromVeltoEditorSide::kAboutPage);
  plug->EditorSide().LeftEye = eye;
  auto* level = Place(new IQhMaxLevelText(plug.get(), IntRect{838, 758, 1058, 774}, plug->EditorSide().MaxLevelTextStyle,
                                          "MAXIMUM AUDIO LEVEL: -oo dB"));
  plug->EditorSide().MaxLevelTextControl = level;
  auto* reset = Place(new IQhResetButton(plug.get(), 773, 755, Bitmap(1312, 2)));
  plug->ShowAboutTab();
  plug->SetActive(true);
  g->Redraw();
  // The pixel's colour before any audio, used as the dark reference.
  const uint32_t dark = Pixel(484, 236);
  PlayLoudNote();
  for (int b = 0; b < 10; ++b) Render(1024);
  EXPECT_TRUE(eye->IsDirty());
  g->Redraw();
  // After the loud blocks, the red channel has to exceed the dark reference by more than 40.
  EXPECT_GT(PixelRed(Pixel(484, 236)), PixelRed(dark) + 40) << "the left eye glows red";

  char text[64];
  ArgbColor colour;
  // Format is called statically: 1.0 formats as 0.000 dB, padded after the colon, in the normal
  // colour. 1.5 selects the clipping colour.
  IQhMaxLevelText::Format(1.0, text, sizeof text, &colour);
  EXPECT_STREQ(text, "MAXIMUM AUDIO LEVEL:   0.000 dB");
  EXPECT_EQ(colour, IQhMaxLevelText::kNormalColour);
  IQhMaxLevelText::Format(1.5, text, sizeof text, &colour);
  EXPECT_EQ(colour, IQhMaxLevelText::kClippingColour);
  plug->ShowSynthTab();
  g->Redraw();
  // After the loud blocks, the level text no longer shows the silent text.
  EXPECT_NE(Text(level), "MAXIMUM AUDIO LEVEL: -oo dB");
  Click(reset);
  // While active, the reset leaves the held peak above zero.
  EXPECT_GT(plug->HeldPeakLeft(), 0.0) << "while active the block clears the peaks";
  Render(64);
  Render(64);
  plug->SetActive(false);
  // Once inactive, the reset clears the peak at once, and the next redraw brings back the silent
  // text.
  Click(reset);
  EXPECT_EQ(plug->HeldPeakLeft(), 0.0);
  g->Redraw();
  EXPECT_EQ(Text(level), "MAXIMUM AUDIO LEVEL: -oo dB");
}

TEST_F(DisplaysTest, HostInfoTextShowsWhatTheBlocksSaw) {
  auto* info = Place(new IQhHostInfoText(plug.get(), IntRect{180, 758, 660, 774}, plug->EditorSide().HostInfoTextStyle));
  // The sample rate is shown with two decimals, the tempo with two decimals after padding, and the
  // block size as a whole number.
  info->UpdateText(44100.0, 120.0, 1024);
  EXPECT_EQ(Text(info), "HOST SAMPLE RATE: 44100.00 Hz    TEMPO:  120.00 BPM    BLOCKSIZE: 1024 samples");
  g->Redraw();
  // UpdateText followed by a redraw leaves nothing pending.
  EXPECT_FALSE(info->IsDirty());
}

}  // namespace
