#include "editor/layout/EffectSections.h"

#include "core/KromVelto.h"
#include "editor/controls/IQhCaptionControl.h"
#include "editor/controls/IQhFilterUnitMenu.h"
#include "editor/controls/IQhModeSwitch.h"
#include "editor/controls/IQhSyncButton.h"
#include "editor/layout/SectionKit.h"
#include "platform/iplug/IBitmapControl.h"
#include "platform/iplug/IFaderControl.h"
#include "platform/iplug/ITextControl.h"

using namespace EffectSections;

namespace {
constexpr ArgbColor kTransparent{0, 0, 0, 0};
enum Format { kDecibels = 0, kPercent = 1, kCentred = 4, kScaled3 = 5, kScaled1 = 6 };
}  // namespace

void KromVelto::BuildFilterUnitSection() {
  DeclareParams(113, 120);
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  for (int resource : {kOnOffSwitch, kTypeStepper, kFaderHandle, kFaderTrack, kCutoffKnob, kResonanceKnob,
                       kInputDriveKnob, kTransitionKnob, kTypeFrame})
    kit.Bitmap(resource);
  kit.Label(IntRect{650, 228, 710, 244}, "In-Drive");
  kit.Label(IntRect{710, 220, 770, 236}, "Cutoff");
  kit.Label(IntRect{765, 220, 825, 236}, "Reso/BW");
  kit.Label(IntRect{825, 228, 885, 244}, "Transition");
  kit.Knob(114, kInputDriveKnob, 665, 243);
  kit.Knob(116, kCutoffKnob, 720, 233);
  kit.Knob(117, kResonanceKnob, 775, 233);
  kit.Knob(120, kTransitionKnob, 840, 243);
  kit.Switch(113, kOnOffSwitch, 652, 201);
  const BitmapStrip track = kit.Bitmap(kFaderTrack);
  kit.Add(new IBitmapControl(this, 715, 292, track));
  kit.Add(new IFaderControl(this, 715, 292, track.Width, 115, kit.Bitmap(kFaderHandle)));
  kit.Stepper(kTypeStepper, 655, 289, 118, 4, true, true);
  kit.Stepper(kTypeStepper, 830, 289, 119, 6, true, true);
  kit.Caption(IntRect{650, 273, 710, 289}, 114);
  m_EditorSide.CutoffText = kit.MakeLabel(IntRect{710, 273, 770, 289}, "cutoff");
  m_EditorSide.TransitionText = kit.MakeLabel(IntRect{825, 273, 885, 289}, "transition");
  m_EditorSide.FilterUnitBalanceText = kit.MakeLabel(IntRect{715, 313, 715 + track.Width, 329}, "filter balance text");
  kit.Add(m_EditorSide.CutoffText);
  kit.Caption(IntRect{765, 273, 825, 289}, 117);
  kit.Add(m_EditorSide.TransitionText);
  kit.Add(m_EditorSide.FilterUnitBalanceText);
  auto* frame1 = new IBitmapControl(this, 648, 309, -1, kit.Bitmap(kTypeFrame), BlendMode{});
  auto* frame2 = new IBitmapControl(this, 823, 309, -1, kit.Bitmap(kTypeFrame), BlendMode{});
  kit.Add(frame1);
  kit.Add(frame2);
  // Each menu serves its filter's type; no control is bound to 118 or 119.
  m_EditorSide.Filter1TypeMenu = new IQhFilterUnitMenu(this, kFilterTypeUnit1, IntRect{648, 313, 708, 329}, &m_EditorSide.LabelTextStyle, kTransparent);
  m_EditorSide.Filter2TypeMenu = new IQhFilterUnitMenu(this, kFilterTypeUnit2, IntRect{823, 313, 883, 329}, &m_EditorSide.LabelTextStyle, kTransparent);
  m_EditorSide.Filter1TypeMenu->SetTooltip("Filter 1 Type Selection");
  m_EditorSide.Filter2TypeMenu->SetTooltip("Filter 2 Type Selection");
  kit.Add(m_EditorSide.Filter1TypeMenu);
  kit.Add(m_EditorSide.Filter2TypeMenu);
}

void KromVelto::BuildModulationFxSection() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  for (int resource : {kOnOffSwitch, kModFxKnob, kModFxAmountKnob, kSyncButton, kRingWaveformKnob}) kit.Bitmap(resource);
  DeclareParams(121, 127);
  kit.Add(new IQhSyncButton(this, 997, 299, kit.Bitmap(kSyncButton), kRingModulatorUnit, 1.0));
  // Ring modulator on the left.
  kit.Label(IntRect{926, 278, 986, 294}, "Amount");
  kit.Label(IntRect{902, 220, 962, 236}, "Rate");
  kit.Label(IntRect{960, 220, 1020, 236}, "Waveform");
  kit.Caption(IntRect{902, 263, 962, 279}, 123, kScaled1, 4000.0, "Hz");
  m_EditorSide.RingWaveformText = kit.Label(IntRect{960, 263, 1020, 279}, "ring form");
  // Phaser on the right.
  kit.Label(IntRect{1055, 278, 1115, 294}, "Amount");
  kit.Label(IntRect{1031, 220, 1091, 236}, "Rate");
  kit.Label(IntRect{1089, 220, 1149, 236}, "Feedb.");
  kit.Caption(IntRect{1055, 321, 1115, 337}, 125);
  kit.Caption(IntRect{1031, 263, 1091, 279}, 127, kScaled3, 10.0, "Hz");
  kit.Caption(IntRect{1089, 263, 1149, 279}, 126);
  kit.Switch(121, kOnOffSwitch, 908, 201);
  kit.Knob(122, kModFxAmountKnob, 941, 291);
  kit.Knob(123, kModFxKnob, 917, 233);
  kit.Knob(124, kRingWaveformKnob, 975, 233);
  kit.Knob(125, kModFxAmountKnob, 1070, 291);
  kit.Knob(127, kModFxKnob, 1046, 233);
  kit.Knob(126, kModFxKnob, 1104, 233);
  kit.Caption(IntRect{926, 321, 986, 337}, 122);
}

void KromVelto::BuildTempoDelaySection() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  kit.Bitmap(kDelayKnob);
  DeclareParams(128, 131);
  struct Column {
    const char* second;
    int format;
  };
  static constexpr Column kColumns[] = {{"Delay", kDecibels}, {"Feedb.", kDecibels}, {"Dump", kPercent}, {"Spread", kCentred}};
  for (int j = 0; j < 4; ++j) {
    const int left = 684 + 50 * j;
    kit.Label(IntRect{left, 670, left + 60, 686}, j == 0 ? "Tempo" : "Delay");
    kit.Label(IntRect{left, 684, left + 60, 700}, kColumns[j].second);
    kit.Knob(128 + j, kDelayKnob, 697 + 50 * j, 698);
    kit.Caption(IntRect{left, 733, left + 60, 749}, 128 + j, kColumns[j].format);
  }
}
