/*
 * Builds five small synth-page sections: unison, FM, global transpose with the note-mode menu, the
 * sub-oscillator and the pitch-bend range. Each builder declares its parameter range. Where
 * positions depend on a knob's size, it loads that knob's strip first and centres the texts on the
 * knob. The texts that change later (unison voices, note frequency, bend range) are kept as
 * pointers in the editor side. Some are made with MakeLabel and added later, so their drawing
 * order differs from the order they are made in.
 */
#include "editor/layout/VoiceSettingSections.h"

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhCaptionControl.h"
#include "editor/controls/IQhGlobalTransposeKnob.h"
#include "editor/controls/IQhNoteModePresetMenu.h"
#include "editor/layout/SectionKit.h"
#include "platform/iplug/ITextControl.h"

namespace P = ParameterIndex;

using namespace VoiceSettingSections;

namespace {
constexpr int kLabelWidth = 60;
constexpr ArgbColor kTransparent{0, 0, 0, 0};
}  // namespace

// The int cast truncates toward zero, so 12.9 gives "+/-12".
std::string FormatPlusMinus(const double& value) { return "+/-" + std::to_string(static_cast<int>(value)); }

void KromVelto::BuildUnisonSection() {
  DeclareParams(P::kUnisonVoices, P::kUnisonDetune);
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  // Made now but added after the first label, which fixes its place in drawing order.
  m_EditorSide.UnisonText = kit.MakeLabel(IntRect{785, 649, 845, 665}, "voices");
  kit.Label(IntRect{785, 579, 845, 595}, "Unison\nVoices");
  kit.Add(m_EditorSide.UnisonText);
  kit.Label(IntRect{835, 579, 895, 595}, "Unison\nDetune");
  kit.Caption(IntRect{835, 649, 895, 665}, P::kUnisonDetune);
  kit.Knob(P::kUnisonVoices, kUnisonVoicesKnob, 795, 609);
  kit.Knob(P::kUnisonDetune, kUnisonDetuneKnob, 845, 609);
}

void KromVelto::BuildFmSection() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  const BitmapStrip knob = kit.Bitmap(kFmKnob);
  DeclareParams(P::kFmCarrierAmount, P::kFmCarrierAmount);
  // The texts are centred on the knob; the caption starts at its bottom edge.
  const int x = 745, y = 609;
  // Centres the 60-pixel texts on the knob. For example, a 40-pixel knob gives left = 745 - 10 =
  // 735.
  const int left = x - (kLabelWidth - knob.Width) / 2;
  kit.Label(IntRect{left, 579, left + kLabelWidth, 595}, "FM\ncarrier");
  // The caption starts at the knob's bottom edge, one frame's height below y.
  const int top = y + knob.FrameHeight();
  kit.Caption(IntRect{left, top, left + kLabelWidth, top + 16}, P::kFmCarrierAmount);
  kit.Knob(P::kFmCarrierAmount, kFmKnob, x, y);
}

void KromVelto::BuildGlobalTransposeSection() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  const BitmapStrip knob = kit.Bitmap(kGlobalTransposeKnob);
  const BitmapStrip frame = kit.Bitmap(kNoteModeFrame);
  DeclareParams(P::kGlobalTranspose, P::kNoteTransposeMode);
  const int x = 569, y = 644;
  const int w = knob.Width, h = knob.FrameHeight(), d = frame.Width;
  // Centres the 90-pixel texts on the knob. With the 50-pixel knob, left = 569 - 20 = 549 and
  // right = 639, and with 50-pixel frames, below = 694.
  const int left = x - (90 - w) / 2;
  const int right = left + 90;
  const int below = y + h;
  // Centres the note-mode frame under the knob: 569 + 25 - 135 / 2 gives 527. It sits 32 pixels
  // under the knob's bottom (726), below the two 16-pixel texts.
  const int frameX = x + w / 2 - d / 2;
  const int frameY = below + 32;
  kit.Picture(kNoteModeFrame, frameX, frameY);
  // The menu reads and writes the note transpose mode itself; no control is bound to it.
  auto* menu = new IQhNoteModePresetMenu(this, IntRect{frameX + 3, frameY + 3, frameX + 3 + d, frameY + 3 + 16},
                                         &m_EditorSide.NoteModeMenuTextStyle, kTransparent);
  // The menu's rectangle is inset 3 pixels into the frame and is as wide as the frame.
  menu->SetTextEntryLength(kNoteModeEntryLength);
  menu->SetTooltip("Note/Kick Mode Selection");
  kit.Add(menu);
  kit.Label(IntRect{left, 627, right, 643}, "Global Transpose");
  kit.Label(IntRect{left, below, right, below + 16}, "Note Base Freq.");
  kit.Add(new IQhGlobalTransposeKnob(this, x, y, P::kGlobalTranspose, knob, IKnobMultiControl::kDefaultGearing));
  // Kept so the note-frequency text can be rewritten later; this is its text until then.
  m_EditorSide.NoteFrequencyText = kit.Label(IntRect{left, below + 15, right, below + 31}, "0.0 Hz (-)");
}

void KromVelto::BuildSubOscSection() {
  DeclareParams(P::kSubOscAmount, P::kSubOscClick);
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  kit.Label(IntRect{160, 684, 220, 700}, "Click");
  kit.Caption(IntRect{160, 733, 220, 749}, P::kSubOscClick);
  kit.Knob(P::kSubOscClick, kClickKnob, 172, 698);
  kit.Label(IntRect{210, 684, 270, 700}, "Sub-Osc");
  kit.Caption(IntRect{210, 733, 270, 749}, P::kSubOscAmount, 0);
  kit.Knob(P::kSubOscAmount, kSubOscKnob, 222, 698);
  // The three target switches sit 55 pixels apart and are added right to left.
  kit.Switch(P::kSubOscToFm, kToFmSwitch, 437, 725);
  kit.Switch(P::kSubOscToFilter, kToFilterSwitch, 382, 725);
  kit.Switch(P::kSubOscSolo, kSoloSwitch, 327, 725);
  kit.Label(IntRect{387, 711, 507, 727}, "Sub-Osc Target:", &m_EditorSide.LeftLabelTextStyle);
}

void KromVelto::BuildPitchBendRangeSection() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  const BitmapStrip knob = kit.Bitmap(kBendRangeKnob);
  DeclareParams(P::kPitchBendRange, P::kPitchBendRange);
  const int x = 100, y = 700;
  const int textLeft = x - (kLabelWidth - knob.Width) / 2;
  const int top = y + knob.FrameHeight();
  // With the 35-pixel knob, the 60-pixel text starts at 100 - 12 = 88, and the 92-pixel label at
  // 100 - 28 = 72.
  const int labelLeft = x - (92 - knob.Width) / 2;
  // Shows the stored semitone range until the range is first applied. The temporary string lives
  // until the call returns.
  m_EditorSide.BendRangeText = kit.MakeLabel(IntRect{textLeft, top, textLeft + kLabelWidth, top + 16},
                                FormatPlusMinus(m_PitchBendRangeSemitones).c_str());
  kit.Knob(P::kPitchBendRange, kBendRangeKnob, x, y);
  kit.Label(IntRect{labelLeft, 683, labelLeft + 92, 699}, "Pitch-Bend Range");
  // Added last, so it draws over the knob and the label.
  kit.Add(m_EditorSide.BendRangeText);
}
