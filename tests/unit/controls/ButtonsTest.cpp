// Buttons, steppers and page switching: what each press does to the engine.
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "editor/controls/IQhArrowActionButton.h"
#include "editor/controls/IQhGlobalTransposeKnob.h"
#include "editor/controls/IQhModeSwitch.h"
#include "editor/controls/IQhPlayButton.h"
#include "editor/controls/IQhSyncButton.h"
#include "editor/controls/IQhTabButton.h"
#include "editor/controls/IQhUrlButton.h"
#include "tests/unit/controls/ControlRig.h"

namespace P = ParameterIndex;

namespace {

using controls_test::ControlRig;

class ButtonsTest : public ControlRig {
 protected:
  // Builds a switch that is handed a pointer into the current values at param's slot, placed at
  // 400,400 so that the presses at 401,401 land on it.
  IQhModeSwitch* Stepper(int param, int positions, bool wrap, int direction) {
    const double* slot = &plug->CurrentValues().slots[ProgramValues::SlotForIndex(param)];
    return Place(new IQhModeSwitch(plug.get(), 400, 400, Bitmap(1203, 2), param, positions, slot, wrap, direction));
  }
};

TEST_F(ButtonsTest, SteppersStepStopOrWrapAndJumpTenWithTheRightButton) {
  struct Case {
    const char* name;
    int param, positions;
    bool wrap;
    int direction;
    double from;
    bool right;
    double expected;
  };
  // Positions map onto 0..1 in steps of 1/(positions - 1). With 41 waveforms, 0.5 is position 20
  // and the next is 21/40. The right button moves ten positions: 30/40 goes to 20/40, and 35/40
  // stops at 1 without wrap. Wrapping switches go from 1 to 0 instead.
  const Case cases[] = {
      {"waveform next at the last stays", 1, 41, false, IQhModeSwitch::kNext, 1.0, false, 1.0},
      {"waveform next", 1, 41, false, IQhModeSwitch::kNext, 0.5, false, 21 / 40.0},
      {"waveform previous at the first stays", 1, 41, false, IQhModeSwitch::kPrevious, 0.0, false, 0.0},
      {"waveform ten up stops at the last", 1, 41, false, IQhModeSwitch::kNext, 35 / 40.0, true, 1.0},
      {"waveform ten down stops at the first", 1, 41, false, IQhModeSwitch::kPrevious, 4 / 40.0, true, 0.0},
      {"waveform ten down", 1, 41, false, IQhModeSwitch::kPrevious, 30 / 40.0, true, 20 / 40.0},
      {"oscillator filter wraps to the first", 11, 5, true, IQhModeSwitch::kNext, 1.0, false, 0.0},
      {"filter 2 wraps", 119, 6, true, IQhModeSwitch::kNext, 1.0, false, 0.0},
      {"interpolation wraps", 104, 5, true, IQhModeSwitch::kNext, 1.0, false, 0.0},
      {"interpolation steps", 104, 5, true, IQhModeSwitch::kNext, 0.25, false, 0.5},
      {"shaper mode wraps", 108, 4, true, IQhModeSwitch::kNext, 1.0, false, 0.0},
      {"shaper mode steps", 108, 4, true, IQhModeSwitch::kNext, 1 / 3.0, false, 2 / 3.0},
      {"curve type previous", 102, 42, false, IQhModeSwitch::kPrevious, 5 / 41.0, false, 4 / 41.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IQhModeSwitch* stepper = Stepper(c.param, c.positions, c.wrap, c.direction);
    // The start value arrives as a host would send it, before the press.
    plug->SetParamFromHost(c.param, c.from);
    Press(401, 401, c.right ? Right() : Left());
    // The switch reads 1 only while held. The stepped value must then agree in the host parameter
    // and in the stored slot.
    EXPECT_DOUBLE_EQ(stepper->GetValue(), 1.0);
    Release(401, 401);
    EXPECT_DOUBLE_EQ(stepper->GetValue(), 0.0);
    EXPECT_NEAR(HostValue(c.param), c.expected, 1e-12);
    EXPECT_NEAR(Slot(c.param), c.expected, 1e-12);
  }
}

TEST_F(ButtonsTest, ArrowButtonsCopyOneEnvelopesTimesOntoTheOther) {
  // The last argument picks the direction: 0 copies the volume envelope's five times onto the
  // filter envelope, 1 the other way.
  auto* toFilter = Place(new IQhArrowActionButton(plug.get(), 332, 505, Bitmap(1330, 2), 0));
  auto* toVolume = Place(new IQhArrowActionButton(plug.get(), 332, 527, Bitmap(1329, 2), 1));
  for (int i = 0; i < 5; ++i) {
    // Attack and the four parameters after it get distinct values on each envelope, volume 0.1 to
    // 0.5 and filter 0.9 to 0.5, so any copy shows.
    plug->SetParamFromHost(P::kVolumeEnvelopeAttack + i, 0.1 + 0.1 * i);
    plug->SetParamFromHost(P::kFilterEnvelopeAttack + i, 0.9 - 0.1 * i);
  }
  plug->SetParamFromHost(P::kVolumeEnvelopeVelocity, 0.3);  // velocity and amount stay
  plug->SetParamFromHost(P::kFilterEnvelopeVelocity, 0.6);
  Click(toFilter);
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(HostValue(P::kFilterEnvelopeAttack + i), 0.1 + 0.1 * i) << i;
  // Velocity lies outside the five copied parameters, so it keeps its 0.6.
  EXPECT_DOUBLE_EQ(HostValue(P::kFilterEnvelopeVelocity), 0.6);
  for (int i = 0; i < 5; ++i) plug->SetParamFromHost(P::kFilterEnvelopeAttack + i, 0.05 * (i + 1));
  Click(toVolume);
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(HostValue(P::kVolumeEnvelopeAttack + i), 0.05 * (i + 1)) << i;
  EXPECT_DOUBLE_EQ(HostValue(P::kVolumeEnvelopeVelocity), 0.3);
}

TEST_F(ButtonsTest, SyncButtonTunesTheRingToMultiplesOfTheLastNote) {
  auto* sync = Place(new IQhSyncButton(plug.get(), 997, 299, Bitmap(1305, 2), 0, 1.0));
  // Before any note the ring goes to 0 Hz.
  Click(sync);
  EXPECT_DOUBLE_EQ(plug->GetRingModulator().FrequencyHz(), 0.0);
  plug->EditorSide().LastNoteFrequencyHz.store(440.0);
  // Each click doubles the multiple of 440 Hz. 16x and 32x would be 7040 and 14080 Hz, but both
  // land on the 4000 Hz top, and the next click returns to 1x.
  const double expected[] = {880.0, 1760.0, 3520.0, 4000.0, 4000.0, 440.0};  // 2x ... 32x, then 1x
  for (double hz : expected) {
    Click(sync);
    EXPECT_NEAR(plug->GetRingModulator().FrequencyHz(), hz, 1e-9);
    // The stored value is the frequency over 4000 Hz: 880 Hz is 0.22.
    EXPECT_NEAR(Slot(P::kRingModulationFrequency), hz / 4000.0, 1e-12);
    EXPECT_NEAR(HostValue(P::kRingModulationFrequency), hz / 4000.0, 1e-12);
  }
  EXPECT_DOUBLE_EQ(sync->GetValue(), 0.0) << "momentary";
}

TEST_F(ButtonsTest, PlayButtonAuditionsThroughTheNextBlockOnceAndTheRightButtonStopsIt) {
  auto* play = Place(new IQhPlayButton(plug.get(), 1012, 551, Bitmap(1328, 2)));
  plug->EditorSide().PlayButton = play;
  plug->SetActive(true);
  // The engine was reset and no note was sent, so the first block is silent.
  EXPECT_LT(Render(512), 1e-6);
  Click(play);
  Click(play);  // two presses before a block: one audition
  double loudest = 0.0;
  // Both presses leave a single audition note for the next block; the loudest of eight 512-frame
  // blocks must pass 0.01.
  for (int b = 0; b < 8; ++b) loudest = std::max(loudest, Render(512));
  EXPECT_GT(loudest, 0.01) << "the audition note sounds";
  EXPECT_EQ(plug->EditorSide().LastNote.load(), IQhPlayButton::kAuditionNote);
  // After the block nothing is pending on the button or in the receiver's queue, so the second
  // press added no second note.
  EXPECT_EQ(play->PendingNote(), 0);
  EXPECT_EQ(plug->Receiver().Queue().Count(), 0);
  // Right button: only the note off.
  Click(play, Right());
  int mode = 0;
  // The right click leaves a note-off for the same audition note, taken straight from the button
  // instead of by rendering a block.
  EXPECT_EQ(play->TakeAuditionNote(&mode), IQhPlayButton::kAuditionNote);
  EXPECT_EQ(mode, IQhPlayButton::kNoteOff);
}

TEST_F(ButtonsTest, TransposeDoubleClickStepsByHalfOctavesAndWraps) {
  auto* knob = Place(new IQhGlobalTransposeKnob(plug.get(), 569, 644, 85, Bitmap(1041, 128)));
  // Each pair is the start value and the expected value. A double-click moves up to the next
  // multiple of 0.25, so 0.1 goes to 0.25 and 0.6 to 0.75, and 1.0 wraps to 0.
  const double steps[][2] = {{0.1, 0.25}, {0.25, 0.5}, {0.6, 0.75}, {0.75, 1.0}, {1.0, 0.0}};
  for (const auto& s : steps) {
    plug->SetParamFromHost(P::kGlobalTranspose, s[0]);
    g->OnMouseDoubleClick(580, 650, Left());
    g->OnMouseUp(580, 650, MouseState{});
    EXPECT_DOUBLE_EQ(knob->GetValue(), s[1]);
    EXPECT_DOUBLE_EQ(HostValue(P::kGlobalTranspose), s[1]);
  }
  // The last step leaves the transpose at 0, which the ratio slot holds as 0.5.
  EXPECT_NEAR(plug->CurrentValues()[ProgramSlot::kTransposeRatio], 0.5, 1e-12) << "one octave down";
}

TEST_F(ButtonsTest, PageButtonsShowOnePageAndHideTheOthers) {
  // This control is filed on the synth page, so it shows whether that page is hidden.
  auto* synthOnly = Place(new IQhArrowActionButton(plug.get(), 10, 10, Bitmap(1330, 2), 0));
  Click(plug->EditorSide().AboutTabButton);
  EXPECT_EQ(plug->EditorSide().CurrentPage.load(), KromVeltoEditorSide::kAboutPage);
  EXPECT_TRUE(synthOnly->IsHidden());
  EXPECT_DOUBLE_EQ(plug->EditorSide().SynthTabButton->GetValue(), 0.0);
  EXPECT_DOUBLE_EQ(plug->EditorSide().AboutTabButton->GetValue(), 1.0);
  // SynthPageControls.back() is the index of synthOnly, pushed last by Place; once hidden, it must
  // not be found at 12,12.
  EXPECT_EQ(g->ControlIndexAt(12, 12) == plug->EditorSide().SynthPageControls.back(), false);
  Click(plug->EditorSide().SynthTabButton);
  EXPECT_FALSE(synthOnly->IsHidden());
  EXPECT_DOUBLE_EQ(plug->EditorSide().AboutTabButton->GetValue(), 0.0);
}

TEST_F(ButtonsTest, LinkButtonsOpenThePrimaryAddressOrElseTheSecondary) {
  std::vector<std::string> opened;
  bool opens = false;
  // The opener records each address it is given and reports success as opens says; a false answer
  // makes the button go on to the secondary address.
  g->Drawn().SetWebOpener([&](const char* address) {
    opened.push_back(address);
    return opens;
  });
  auto* link = Place(new IQhUrlButton(plug.get(), 940, 680, Bitmap(2010, 1), "https://maker.example/", "maker.example"));
  auto* none = Place(new IQhUrlButton(plug.get(), 100, 680, Bitmap(2010, 1), "", ""));
  Click(link);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://maker.example/", "maker.example"}));
  opened.clear();
  opens = true;
  Click(link);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://maker.example/"}));
  opened.clear();
  Click(none);
  EXPECT_TRUE(opened.empty());
  // With both addresses empty nothing is opened, yet the press still leaves the button to be
  // redrawn.
  EXPECT_TRUE(none->IsDirty());
}

}  // namespace
