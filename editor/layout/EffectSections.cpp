/*
 * Builds three synth-page sections: the filter unit, the modulation effects (ring modulator and
 * phaser) and the tempo delay. Each declares its parameter range and places labels, knobs,
 * switches and bound captions through SectionKit. The calls that add controls append them to the
 * synth page list in call order, which is also their drawing order. Captions take a format code
 * from the local enum, and some also take a scale and unit. Texts whose wording is written later,
 * such as cutoff, transition, filter balance and ring waveform, are kept on the editor side.
 */
#include "editor/layout/EffectSections.h"

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhCaptionControl.h"
#include "editor/controls/IQhFilterUnitMenu.h"
#include "editor/controls/IQhModeSwitch.h"
#include "editor/controls/IQhSyncButton.h"
#include "editor/layout/SectionKit.h"
#include "platform/iplug/IBitmapControl.h"
#include "platform/iplug/IFaderControl.h"
#include "platform/iplug/ITextControl.h"

namespace P = ParameterIndex;

using namespace EffectSections;

namespace {
constexpr ArgbColor kTransparent{0, 0, 0, 0};
// Format codes passed to kit.Caption.
enum Format { kDecibels = 0, kPercent = 1, kCentred = 4, kScaled3 = 5, kScaled1 = 6 };
}  // namespace

void KromVelto::BuildFilterUnitSection() {
  DeclareParams(P::kFilterUnitOnOff, P::kFilterTransitionSpeed);
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  for (int resource : {kOnOffSwitch, kTypeStepper, kFaderHandle, kFaderTrack, kCutoffKnob, kResonanceKnob,
                       kInputDriveKnob, kTransitionKnob, kTypeFrame})
    kit.Bitmap(resource);
  kit.Label(IntRect{650, 228, 710, 244}, "In-Drive");
  kit.Label(IntRect{710, 220, 770, 236}, "Cutoff");
  kit.Label(IntRect{765, 220, 825, 236}, "Reso/BW");
  kit.Label(IntRect{825, 228, 885, 244}, "Transition");
  kit.Knob(P::kFilterInputDrive, kInputDriveKnob, 665, 243);
  kit.Knob(P::kFilterCutoffFrequency, kCutoffKnob, 720, 233);
  kit.Knob(P::kFilterResonanceBandwidth, kResonanceKnob, 775, 233);
  kit.Knob(P::kFilterTransitionSpeed, kTransitionKnob, 840, 243);
  kit.Switch(P::kFilterUnitOnOff, kOnOffSwitch, 652, 201);
  const BitmapStrip track = kit.Bitmap(kFaderTrack);
  // The track is drawn first and the fader goes at the same point over it, with a travel as long
  // as the track is wide. The balance text below spans that same width.
  kit.Add(new IBitmapControl(this, 715, 292, track));
  kit.Add(new IFaderControl(this, 715, 292, track.Width, P::kFilterBalance, kit.Bitmap(kFaderHandle)));
  // Both filters use one stepper strip: 4 types for filter 1 and 6 for filter 2.
  kit.Stepper(kTypeStepper, 655, 289, P::kFilter1Type, 4, true, true);
  kit.Stepper(kTypeStepper, 830, 289, P::kFilter2Type, 6, true, true);
  // Drive and resonance get bound captions, while cutoff and transition get kept labels that are
  // written when their values change.
  kit.Caption(IntRect{650, 273, 710, 289}, P::kFilterInputDrive);
  m_EditorSide.CutoffText = kit.MakeLabel(IntRect{710, 273, 770, 289}, "cutoff");
  m_EditorSide.TransitionText = kit.MakeLabel(IntRect{825, 273, 885, 289}, "transition");
  m_EditorSide.FilterUnitBalanceText = kit.MakeLabel(IntRect{715, 313, 715 + track.Width, 329}, "filter balance text");
  kit.Add(m_EditorSide.CutoffText);
  kit.Caption(IntRect{765, 273, 825, 289}, P::kFilterResonanceBandwidth);
  kit.Add(m_EditorSide.TransitionText);
  kit.Add(m_EditorSide.FilterUnitBalanceText);
  // The frames sit 4 pixels above the menus at x 648 and 823 and are added before them, so the
  // menus draw over the frames.
  auto* frame1 = new IBitmapControl(this, 648, 309, -1, kit.Bitmap(kTypeFrame), BlendMode{});
  auto* frame2 = new IBitmapControl(this, 823, 309, -1, kit.Bitmap(kTypeFrame), BlendMode{});
  kit.Add(frame1);
  kit.Add(frame2);
  // Each menu serves its filter's type; no control is bound to the two filter types.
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
  DeclareParams(P::kModulationFxOnOff, P::kPhaserRate);
  kit.Add(new IQhSyncButton(this, 997, 299, kit.Bitmap(kSyncButton), kRingModulatorUnit, 1.0));
  // Ring modulator on the left.
  kit.Label(IntRect{926, 278, 986, 294}, "Amount");
  kit.Label(IntRect{902, 220, 962, 236}, "Rate");
  kit.Label(IntRect{960, 220, 1020, 236}, "Waveform");
  // Uses the one-place scaled format with scale 4000 and unit Hz; the phaser rate below uses the
  // three-place one with 10.
  kit.Caption(IntRect{902, 263, 962, 279}, P::kRingModulationFrequency, kScaled1, 4000.0, "Hz");
  // Label both adds the text and returns it, unlike MakeLabel, so no later Add is needed.
  m_EditorSide.RingWaveformText = kit.Label(IntRect{960, 263, 1020, 279}, "ring form");
  // Phaser on the right.
  kit.Label(IntRect{1055, 278, 1115, 294}, "Amount");
  kit.Label(IntRect{1031, 220, 1091, 236}, "Rate");
  kit.Label(IntRect{1089, 220, 1149, 236}, "Feedb.");
  kit.Caption(IntRect{1055, 321, 1115, 337}, P::kPhaserDepth);
  kit.Caption(IntRect{1031, 263, 1091, 279}, P::kPhaserRate, kScaled3, 10.0, "Hz");
  kit.Caption(IntRect{1089, 263, 1149, 279}, P::kPhaserFeedback);
  kit.Switch(P::kModulationFxOnOff, kOnOffSwitch, 908, 201);
  kit.Knob(P::kRingModulationAmount, kModFxAmountKnob, 941, 291);
  kit.Knob(P::kRingModulationFrequency, kModFxKnob, 917, 233);
  kit.Knob(P::kRingModulationWaveform, kRingWaveformKnob, 975, 233);
  kit.Knob(P::kPhaserDepth, kModFxAmountKnob, 1070, 291);
  kit.Knob(P::kPhaserRate, kModFxKnob, 1046, 233);
  kit.Knob(P::kPhaserFeedback, kModFxKnob, 1104, 233);
  // Added after every knob: positions in the list follow call order, not layout.
  kit.Caption(IntRect{926, 321, 986, 337}, P::kRingModulationAmount);
}

void KromVelto::BuildTempoDelaySection() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  kit.Bitmap(kDelayKnob);
  DeclareParams(P::kTempoDelayAmount, P::kTempoDelaySpread);
  // One entry per delay column, holding its parameter, the second label line and the caption
  // format.
  struct Column {
    int param;
    const char* second;
    int format;
  };
  static constexpr Column kColumns[] = {{P::kTempoDelayAmount, "Delay", kDecibels},
                                        {P::kTempoDelayFeedback, "Feedb.", kDecibels},
                                        {P::kTempoDelayDamping, "Dump", kPercent},
                                        {P::kTempoDelaySpread, "Spread", kCentred}};
  for (int j = 0; j < 4; ++j) {
    // Columns are 50 apart from 684: 684, 734, 784 and 834. Labels are 60 wide, so neighbours
    // overlap by 10, and each knob sits 13 pixels right of its column's left edge.
    const int left = 684 + 50 * j;
    // Only the first column reads Tempo on its top line; the others read Delay.
    kit.Label(IntRect{left, 670, left + 60, 686}, j == 0 ? "Tempo" : "Delay");
    kit.Label(IntRect{left, 684, left + 60, 700}, kColumns[j].second);
    kit.Knob(kColumns[j].param, kDelayKnob, 697 + 50 * j, 698);
    // The caption takes the parameter j places after the delay amount, while the knob takes the
    // table's own id. The table therefore has to keep the four ids in parameter order.
    kit.Caption(IntRect{left, 733, left + 60, 749}, P::kTempoDelayAmount + j, kColumns[j].format);
  }
}
