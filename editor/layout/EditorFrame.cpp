// KromVelto's editor frame: the editor object, the window background, the shared text styles,
// the page buttons, the frame bitmaps that follow the sections, and attaching the editor with
// every bound control's tool-tip.
#include "editor/layout/EditorFrame.h"

#include "core/KromVelto.h"
#include "editor/controls/IQhTabButton.h"
#include "editor/layout/ParameterTable.h"
#include "platform/iplug/IBitmapControl.h"
#include "platform/iplug/IGraphicsWin.h"

namespace {

TextStyle MakeStyle(int size, const ArgbColor& colour, int alignment) {
  TextStyle style;
  style.Font = "Arial";
  style.Size = size;
  style.Color = colour;
  style.Style = kTextStyleNormal;
  style.Alignment = alignment;
  style.Orientation = 0;
  style.Quality = kTextQualityNonAntialiased;
  style.EntryBackground = ArgbColor{255, 255, 255, 255};
  style.EntryForeground = ArgbColor{255, 0, 0, 0};
  return style;
}

constexpr ArgbColor kWhite{255, 255, 255, 255};
constexpr BlendMode kPlainCopy{kBlendCopy, 1.0f};
constexpr BlendMode kOver{kBlendSourceOver, 1.0f};

}  // namespace

void KromVelto::BuildEditor() {
  BuildEditorFrame();
  // The order fixes the control indices, the drawing order and the order of the declarations.
  BuildPitchEnvelopeSection();
  BuildOscillator1Section();
  BuildOscillator2Section();
  BuildOscillator3Section();
  BuildVolumeEnvelopeSection();
  BuildFilterEnvelopeSection();
  BuildUnisonSection();
  BuildFmSection();
  BuildGlobalTransposeSection();
  BuildSubOscSection();
  BuildPitchBendRangeSection();
  BuildFilterUnitSection();
  BuildModulationFxSection();
  BuildDistortionSection();
  BuildEqSection();
  BuildTempoDelaySection();
  BuildOutputSection();
  BuildPresetBar();
  BuildInfoBar();
  BuildFrameBitmaps();
  BuildAboutPage();
  BuildScopePage();
}

void KromVelto::DeclareParams(int first, int last) { DeclareParameterRange(GetParam(0), first, last, m_Values); }

void KromVelto::BuildEditorFrame() {
  using namespace EditorFrame;
  m_Graphics = new IGraphicsWin(this, kWidth, kHeight, kFramesPerSecond);
  IGraphicsWin& g = *m_Graphics;

  // The background goes to the front of the list: index 0, drawn first, in no page.
  const BitmapStrip background = g.LoadBitmapStrip(kBackground, kBackgroundFile, 1);
  g.GetControls().InsertFirst(new IBitmapControl(this, 0, 0, -1, background, kPlainCopy));

  const BitmapStrip controlsBackground = g.LoadBitmapStrip(kControlsBackground, kControlsBackgroundFile, 1);
  g.LoadBitmapStrip(kDesignToolBanner, kDesignToolBannerFile, 1);

  ZoomTextStyle = MakeStyle(14, kWhite, kTextAlignCentre);
  LabelTextStyle = MakeStyle(13, kWhite, kTextAlignCentre);
  LeftLabelTextStyle = MakeStyle(13, kWhite, kTextAlignLeft);
  RightLabelTextStyle = MakeStyle(13, kWhite, kTextAlignRight);
  Osc1MenuTextStyle = MakeStyle(13, ArgbColor{255, 160, 225, 255}, kTextAlignCentre);
  Osc2MenuTextStyle = MakeStyle(13, ArgbColor{255, 160, 255, 255}, kTextAlignCentre);
  Osc3MenuTextStyle = MakeStyle(13, ArgbColor{255, 160, 255, 225}, kTextAlignCentre);
  Osc1NumberTextStyle = MakeStyle(13, ArgbColor{177, 0, 32, 64}, kTextAlignLeft);
  Osc2NumberTextStyle = MakeStyle(13, ArgbColor{177, 0, 64, 64}, kTextAlignLeft);
  Osc3NumberTextStyle = MakeStyle(13, ArgbColor{177, 0, 64, 32}, kTextAlignLeft);
  HostInfoTextStyle = MakeStyle(13, kWhite, kTextAlignLeft);
  MaxLevelTextStyle = MakeStyle(13, kWhite, kTextAlignLeft);
  NoteModeMenuTextStyle = MakeStyle(13, kWhite, kTextAlignCentre);
  LfoMenuTextStyle = MakeStyle(13, ArgbColor{255, 255, 250, 250}, kTextAlignCentre);

  // Centred on the window, 18 pixels from the top.
  const int x = (kWidth - controlsBackground.Width) / 2;
  SynthPageControls.push_back(g.AddControl(new IBitmapControl(this, x, 18, -1, controlsBackground, kOver)));

  const BitmapStrip synthTab = g.LoadBitmapStrip(kSynthTab, kSynthTabFile, 2);
  const BitmapStrip scopeTab = g.LoadBitmapStrip(kScopeTab, kScopeTabFile, 2);
  const BitmapStrip aboutTab = g.LoadBitmapStrip(kAboutTab, kAboutTabFile, 2);
  AboutTabButton = new IQhTabButton(this, 652, 793, aboutTab, kAboutPage);
  ScopeTabButton = new IQhTabButton(this, 567, 793, scopeTab, kScopePage);
  SynthTabButton = new IQhTabButton(this, 482, 793, synthTab, kSynthPage);
  SynthTabButton->SetValue(1.0);
  g.AddControl(SynthTabButton);
  g.AddControl(ScopeTabButton);
  g.AddControl(AboutTabButton);
}

void KromVelto::BuildFrameBitmaps() {
  using namespace EditorFrame;
  IGraphicsWin& g = *m_Graphics;
  const BitmapStrip banner = g.LoadBitmapStrip(kDesignToolBanner, kDesignToolBannerFile, 1);
  SynthPageControls.push_back(g.AddControl(new IBitmapControl(this, 80, 627, -1, banner, kOver)));
  const BitmapStrip badge = g.LoadBitmapStrip(kBadge64, kBadge64File, 1);
  g.AddControl(new IBitmapControl(this, 70, 792, -1, badge, kOver));
}

void KromVelto::AttachEditorWithTooltips() {
  if (!m_Graphics) return;
  AttachEditor(m_Graphics);
  m_Graphics->EnableTooltips(true);
  // A bound control is named after its parameter, whatever its builder called it.
  for (int i = 0; i < m_Graphics->NControls(); ++i) {
    IControl* c = m_Graphics->GetControl(i);
    if (c->ParamIdx() < 0) continue;
    if (const PluginParameter* p = GetParam(c->ParamIdx())) c->SetTooltip(p->Name());
  }
}
