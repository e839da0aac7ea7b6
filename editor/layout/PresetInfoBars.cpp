/*
 * Builds the preset bar and the info bar of the synth page. Each builder loads its bitmaps through
 * a SectionKit, makes the controls and adds them in drawing order, so a frame drawn first lies
 * under the controls placed on it. The play button, host-info text and held-level text are kept in
 * the editor side, so they can be reached after building.
 */
#include "editor/layout/PresetInfoBars.h"

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhFileSelector.h"
#include "editor/controls/IQhHostInfoText.h"
#include "editor/controls/IQhMaxLevelText.h"
#include "editor/controls/IQhPlayButton.h"
#include "editor/controls/IQhPresetMenu.h"
#include "editor/controls/IQhPresetSwitch.h"
#include "editor/controls/IQhResetButton.h"
#include "editor/controls/IQhRestorePresetButton.h"
#include "editor/layout/SectionKit.h"
#include "platform/iplug/IFileSelectorControl.h"

using namespace PresetInfoBars;

namespace {
constexpr ArgbColor kTransparent{0, 0, 0, 0};
// The direction each preset switch is built with.
enum PresetDirection { kPreviousPreset = 0, kNextPreset = 1 };
}  // namespace

void KromVelto::BuildPresetBar() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  // Loads every bar bitmap up front and discards the strips; each one is loaded again where it is
  // used.
  for (int resource : {kPresetFrame, kPrevious, kNext, kRestoreButton, kLoadButton, kSaveButton}) kit.Bitmap(resource);
  // Each selector covers one frame of its bitmap.
  const BitmapStrip load = kit.Bitmap(kLoadButton);
  const BitmapStrip save = kit.Bitmap(kSaveButton);
  // Each selector's rectangle spans the strip's width and one frame's height from its top-left
  // corner.
  auto* loader = new IQhFileSelector(this, IntRect{916, 551, 916 + load.Width, 551 + load.FrameHeight()}, load,
                                     IFileSelectorControl::kFileOpen);
  auto* saver = new IQhFileSelector(this, IntRect{964, 551, 964 + save.Width, 551 + save.FrameHeight()}, save,
                                    IFileSelectorControl::kFileSave);
  loader->SetTooltip("Program Load Button");
  saver->SetTooltip("Program Save Button");

  kit.Picture(kPresetFrame, 664, 551);
  kit.Add(new IQhPresetSwitch(this, 647, 551, kit.Bitmap(kPrevious), kPreviousPreset));
  kit.Add(new IQhPresetSwitch(this, 846, 551, kit.Bitmap(kNext), kNextPreset));
  kit.Add(new IQhRestorePresetButton(this, 868, 551, kit.Bitmap(kRestoreButton)));
  kit.Add(loader);
  kit.Add(saver);
  // The menu text lies inside the preset frame at 664,551, 4 pixels below its top. The transparent
  // background lets the frame show through.
  auto* menu = new IQhPresetMenu(this, IntRect{664, 555, 846, 571}, &m_EditorSide.LabelTextStyle, kTransparent);
  menu->SetTextEntryLength(kPresetEntryLength);
  menu->SetTooltip("Factory Preset Selection");
  kit.Add(menu);
  m_EditorSide.PlayButton = kit.Add(new IQhPlayButton(this, 1012, 551, kit.Bitmap(kPlayButton)));
}

void KromVelto::BuildInfoBar() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  const BitmapStrip frame = kit.Bitmap(kInfoFrame);
  DeclareParams(ParameterIndex::kLimitOutput, ParameterIndex::kLimitOutput);
  // Centres the frame on x = 610: a 900-pixel frame gives x0 = 160. Every other info-bar control
  // is placed relative to x0.
  const int x0 = 610 - frame.Width / 2;
  kit.Picture(kInfoFrame, x0, 741);
  m_EditorSide.HostInfoTextControl = new IQhHostInfoText(this, IntRect{x0 + 20, 758, x0 + 500, 774}, m_EditorSide.HostInfoTextStyle);
  // Gives the text its start values before the host reports any.
  m_EditorSide.HostInfoTextControl->UpdateText(kFirstSampleRateHz, kFirstTempoBpm, kFirstBlockSize);
  kit.Add(m_EditorSide.HostInfoTextControl);
  kit.Bitmap(kLimitSwitch);
  kit.Bitmap(kResetButton);
  m_EditorSide.MaxLevelTextControl = new IQhMaxLevelText(this, IntRect{x0 + 678, 758, x0 + 898, 774}, m_EditorSide.MaxLevelTextStyle,
                                            "MAXIMUM AUDIO LEVEL: -oo dB");
  // Made here, but added last, so it draws after the level text and the limit switch.
  auto* reset = new IQhResetButton(this, x0 + 613, 755, kit.Bitmap(kResetButton));
  reset->SetTooltip("Reset Max Signal Level");
  kit.Add(m_EditorSide.MaxLevelTextControl);
  kit.Switch(ParameterIndex::kLimitOutput, kLimitSwitch, x0 + 548, 750);
  kit.Add(reset);
}
