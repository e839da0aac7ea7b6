/*
 * Builds the about and scope pages through SectionKit. Each kit is given its own page list on the
 * editor side, and the indices of the controls it adds go into that list. Both builders end by
 * hiding every control in their list, so these pages start hidden while the synth page shows. On
 * the scope page the wave drawer is created before the trace and draw-mode buttons, because those
 * buttons take their starting values from it.
 */
#include "editor/layout/AboutScopePages.h"

#include "core/KromVelto.h"
#include "editor/controls/IQhFreezeButton.h"
#include "editor/controls/IQhScopeHollowFilledSelectionButton.h"
#include "editor/controls/IQhScopeWaveSelectionButton.h"
#include "editor/controls/IQhUrlButton.h"
#include "editor/controls/IQhVuEyeDrawer.h"
#include "editor/controls/IQhWaveDrawer.h"
#include "editor/controls/IQhZoomSwitch.h"
#include "editor/controls/IZoomTextControl.h"
#include "editor/layout/SectionKit.h"
#include "platform/iplug/IBitmapControl.h"
#include "platform/iplug/ITextControl.h"

using namespace AboutScopePages;

namespace {

// Left edge that centres a bitmap on the page.
int Centred(const BitmapStrip& bitmap) { return kPageCentreX - bitmap.Width / 2; }

// Skips any index the editor returns no control for. It works only on indices already in the list,
// so it has to run after the page's last control is added.
void HideAll(IGraphics& editor, const std::vector<int>& page) {
  for (int index : page)
    if (IControl* c = editor.GetControl(index)) c->SetHidden(true);
}

}  // namespace

void KromVelto::BuildAboutPage() {
  SectionKit kit(*this, m_EditorSide.AboutPageControls);
  const BitmapStrip notice = kit.Bitmap(kEditionNotice);
  // The notice is 834 wide, so its left edge is 610 - 417 = 193.
  kit.Picture(kEditionNotice, Centred(notice), 475);
  const BlendMode eyeBlend{};
  // Both eyes read the same m_LevelEyes with the same default blend, and only the flag differs:
  // true for the one kept as LeftEye. Each rectangle is 88 by 44 pixels.
  m_EditorSide.LeftEye = kit.Add(new IQhVuEyeDrawer(this, IntRect{482, 194, 570, 238}, &m_LevelEyes, true, eyeBlend));
  m_EditorSide.RightEye = kit.Add(new IQhVuEyeDrawer(this, IntRect{649, 194, 737, 238}, &m_LevelEyes, false, eyeBlend));
  kit.Picture(kTeamText, Centred(kit.Bitmap(kTeamText)), 620);
  kit.Picture(kStandardLogo, Centred(kit.Bitmap(kStandardLogo)), 690);
  // Added after the eyes, so it is painted over them where they overlap.
  kit.Picture(kMakerLogo, Centred(kit.Bitmap(kMakerLogo)), 35);
  const BitmapStrip social = kit.Bitmap(kSocialIcon);
  const BitmapStrip web = kit.Bitmap(kWebIcon);
  kit.Add(new IQhUrlButton(this, 1030, 673, social, kSocialAddress, kSocialAddressShort));
  kit.Add(new IQhUrlButton(this, 940, 680, web, kWebAddress, kWebAddressShort));
  // Each link text is as wide as the icon it labels.
  kit.Label(IntRect{940, 675, 940 + web.Width, 691}, kWebAddressShort);
  kit.Label(IntRect{1030, 675, 1030 + social.Width, 691}, "Like us on FB!");
  HideAll(kit.Editor(), m_EditorSide.AboutPageControls);
}

void KromVelto::BuildScopePage() {
  SectionKit kit(*this, m_EditorSide.ScopePageControls);
  const BitmapStrip frame = kit.Bitmap(kScopeFrame);
  const BitmapStrip zoomDisplay = kit.Bitmap(kZoomDisplay);
  const BitmapStrip freeze = kit.Bitmap(kFreezeButton);
  const BitmapStrip drawMode = kit.Bitmap(kDrawModeButton);
  // The frame is 1020 wide, so x0 = 610 - 510 = 100, and the scope columns start 20 pixels further
  // in, at 120.
  const int x0 = kPageCentreX - frame.Width / 2;
  const int left = x0 + 20;
  kit.Picture(kScopeFrame, x0, 90);
  const int zoomX = left + 845;
  kit.Picture(kZoomDisplay, zoomX, 432);
  // Spans x 120 to 1100 (980 columns) and y 110 to 430. It must exist before the loop below, which
  // asks it which traces are on.
  m_EditorSide.ScopeView = kit.Add(new IQhWaveDrawer(this, IntRect{left, kScopeTop, left + kScopeWidth, kScopeBottom}));
  m_EditorSide.FreezeButton = kit.Add(new IQhFreezeButton(this, left, 430, freeze));
  kit.Add(new IQhZoomSwitch(this, left + kScopeWidth - 155, 435, kit.Bitmap(kZoomOut), 1));
  kit.Add(new IQhZoomSwitch(this, left + 950, 435, kit.Bitmap(kZoomIn), 0));
  // The text starts 6 pixels right of the display at 965 and is 10 narrower than it, running from
  // 971 to 1071.
  m_EditorSide.ZoomText = kit.Add(
      new IZoomTextControl(this, IntRect{zoomX + 6, 441, zoomX + 6 + zoomDisplay.Width - 10, 457}, m_EditorSide.ZoomTextStyle, "100 %"));
  // The draw-mode button follows the freeze button, the trace buttons follow it frame by frame.
  const int modeX = left + freeze.Width + 5;
  for (int trace = 1; trace <= 6; ++trace) {
    // With freeze 84 wide and draw mode 64 wide, modeX is 120 + 84 + 5 = 209. Trace 1 therefore
    // sits at 273 and trace 6 at 593, while the mode button takes 209 itself.
    const bool on = m_EditorSide.ScopeView->TraceOn(trace);
    auto* button = new IQhScopeWaveSelectionButton(this, modeX + drawMode.Width * trace, 435,
                                                   kit.Bitmap(kTraceButtons[trace - 1]), trace, on);
    button->SetValue(on ? 1.0 : 0.0);
    kit.Add(button);
  }
  auto* modeButton = new IQhScopeHollowFilledSelectionButton(this, modeX, 435, drawMode);
  // The mode is halved to fit the button's 0 to 1 range. With its three frames, modes 0, 1 and 2
  // give 0, 0.5 and 1.0.
  modeButton->SetValue(m_EditorSide.ScopeView->DrawMode() * 0.5);
  kit.Add(modeButton);
  HideAll(kit.Editor(), m_EditorSide.ScopePageControls);
}
