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

// Every style shares Arial, normal weight, no rotation and non-antialiased text; only size, colour
// and alignment vary. During text entry the entry colours put opaque black text on opaque white.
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
// Copy replaces whatever lies under the bitmap and is used for the window background; source-over
// blends each later layer onto what is already drawn.
constexpr BlendMode kPlainCopy{kBlendCopy, 1.0f};
constexpr BlendMode kOver{kBlendSourceOver, 1.0f};

}  // namespace

// The frame has to come first because it creates the editor object that every later builder adds
// to.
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
  // Runs after every section, so the banner and badge are drawn over them; the about and scope
  // pages come after it.
  BuildFrameBitmaps();
  BuildAboutPage();
  BuildScopePage();
}

void KromVelto::DeclareParams(int first, int last) { DeclareParameterRange(GetParam(0), first, last, m_Values); }

void KromVelto::BuildEditorFrame() {
  using namespace EditorFrame;
  // 1220 by 835 pixels, redrawn 25 times a second.
  m_EditorSide.Graphics = new IGraphicsWin(this, kWidth, kHeight, kFramesPerSecond);
  IGraphicsWin& g = *m_EditorSide.Graphics;

  // The background goes to the front of the list: index 0, drawn first, in no page.
  const BitmapStrip background = g.LoadBitmapStrip(kBackground, kBackgroundFile, 1);
  // The -1 leaves the control without a parameter, so the tool-tip pass skips it.
  g.GetControls().InsertFirst(new IBitmapControl(this, 0, 0, -1, background, kPlainCopy));

  const BitmapStrip controlsBackground = g.LoadBitmapStrip(kControlsBackground, kControlsBackgroundFile, 1);
  // Loaded here and again in BuildFrameBitmaps, the call that places it; the strip is dropped
  // here.
  g.LoadBitmapStrip(kDesignToolBanner, kDesignToolBannerFile, 1);

  // Filled before any section runs, since builders take these styles, and some keep them by
  // address.
  m_EditorSide.ZoomTextStyle = MakeStyle(14, kWhite, kTextAlignCentre);
  m_EditorSide.LabelTextStyle = MakeStyle(13, kWhite, kTextAlignCentre);
  m_EditorSide.LeftLabelTextStyle = MakeStyle(13, kWhite, kTextAlignLeft);
  m_EditorSide.RightLabelTextStyle = MakeStyle(13, kWhite, kTextAlignRight);
  m_EditorSide.Osc1MenuTextStyle = MakeStyle(13, ArgbColor{255, 160, 225, 255}, kTextAlignCentre);
  m_EditorSide.Osc2MenuTextStyle = MakeStyle(13, ArgbColor{255, 160, 255, 255}, kTextAlignCentre);
  m_EditorSide.Osc3MenuTextStyle = MakeStyle(13, ArgbColor{255, 160, 255, 225}, kTextAlignCentre);
  m_EditorSide.Osc1NumberTextStyle = MakeStyle(13, ArgbColor{177, 0, 32, 64}, kTextAlignLeft);
  m_EditorSide.Osc2NumberTextStyle = MakeStyle(13, ArgbColor{177, 0, 64, 64}, kTextAlignLeft);
  m_EditorSide.Osc3NumberTextStyle = MakeStyle(13, ArgbColor{177, 0, 64, 32}, kTextAlignLeft);
  m_EditorSide.HostInfoTextStyle = MakeStyle(13, kWhite, kTextAlignLeft);
  m_EditorSide.MaxLevelTextStyle = MakeStyle(13, kWhite, kTextAlignLeft);
  m_EditorSide.NoteModeMenuTextStyle = MakeStyle(13, kWhite, kTextAlignCentre);
  m_EditorSide.LfoMenuTextStyle = MakeStyle(13, ArgbColor{255, 255, 250, 250}, kTextAlignCentre);

  // Centred on the window, 18 pixels from the top.
  const int x = (kWidth - controlsBackground.Width) / 2;
  // Pushed to the synth page list, so it hides with that page while the window background stays.
  m_EditorSide.SynthPageControls.push_back(g.AddControl(new IBitmapControl(this, x, 18, -1, controlsBackground, kOver)));

  // Two frames per tab strip.
  const BitmapStrip synthTab = g.LoadBitmapStrip(kSynthTab, kSynthTabFile, 2);
  const BitmapStrip scopeTab = g.LoadBitmapStrip(kScopeTab, kScopeTabFile, 2);
  const BitmapStrip aboutTab = g.LoadBitmapStrip(kAboutTab, kAboutTabFile, 2);
  // The tabs sit 85 pixels apart at 482, 567 and 652. They are created right to left but added
  // left to right, and none joins a page list, so they show on every page.
  m_EditorSide.AboutTabButton = new IQhTabButton(this, 652, 793, aboutTab, KromVeltoEditorSide::kAboutPage);
  m_EditorSide.ScopeTabButton = new IQhTabButton(this, 567, 793, scopeTab, KromVeltoEditorSide::kScopePage);
  m_EditorSide.SynthTabButton = new IQhTabButton(this, 482, 793, synthTab, KromVeltoEditorSide::kSynthPage);
  // The synth tab starts on because CurrentPage starts at kSynthPage.
  m_EditorSide.SynthTabButton->SetValue(1.0);
  g.AddControl(m_EditorSide.SynthTabButton);
  g.AddControl(m_EditorSide.ScopeTabButton);
  g.AddControl(m_EditorSide.AboutTabButton);
}

void KromVelto::BuildFrameBitmaps() {
  using namespace EditorFrame;
  IGraphicsWin& g = *m_EditorSide.Graphics;
  const BitmapStrip banner = g.LoadBitmapStrip(kDesignToolBanner, kDesignToolBannerFile, 1);
  // The banner belongs to the synth page; the badge below joins no list and so shows on all three
  // pages.
  m_EditorSide.SynthPageControls.push_back(g.AddControl(new IBitmapControl(this, 80, 627, -1, banner, kOver)));
  const BitmapStrip badge = g.LoadBitmapStrip(kBadge64, kBadge64File, 1);
  g.AddControl(new IBitmapControl(this, 70, 792, -1, badge, kOver));
}

void KromVelto::AttachEditorWithTooltips() {
  // Nothing to attach if BuildEditor never ran.
  if (!m_EditorSide.Graphics) return;
  AttachEditor(m_EditorSide.Graphics);
  // By now every builder has run, so the loop below sees all controls.
  m_EditorSide.Graphics->EnableTooltips(true);
  // A bound control is named after its parameter, whatever its builder called it.
  for (int i = 0; i < m_EditorSide.Graphics->NControls(); ++i) {
    IControl* c = m_EditorSide.Graphics->GetControl(i);
    // Controls without a parameter (index below zero) keep whatever tool-tip their builder set.
    if (c->ParamIdx() < 0) continue;
    // A null parameter leaves the tool-tip unchanged.
    if (const PluginParameter* p = GetParam(c->ParamIdx())) c->SetTooltip(p->Name());
  }
}
