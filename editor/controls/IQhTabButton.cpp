#include "editor/controls/IQhTabButton.h"

#include <vector>

#include "core/KromVelto.h"
#include "platform/iplug/IGraphicsWin.h"

IQhTabButton::IQhTabButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int page)
    : ISwitchControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}), m_Plugin(plugin), m_Page(page) {}

void IQhTabButton::MousePressed(int, int, MouseState*) {
  SetValue(1.0);
  if (m_Plugin) {
    switch (m_Page) {
      case KromVelto::kSynthPage:
        m_Plugin->ShowSynthTab();
        break;
      case KromVelto::kScopePage:
        m_Plugin->ShowScopeTab();
        break;
      case KromVelto::kAboutPage:
        m_Plugin->ShowAboutTab();
        break;
      default:
        break;
    }
  }
  MarkChanged(true);
}

namespace {

// Shows one page's controls, hides the others' and releases the other two page buttons.
void ShowPage(KromVelto& plugin, int page) {
  plugin.CurrentPage.store(page);
  IGraphics* g = plugin.Graphics();
  if (!g) return;
  const std::vector<int>* lists[] = {&plugin.SynthPageControls, &plugin.ScopePageControls, &plugin.AboutPageControls};
  for (int list = 0; list < 3; ++list)
    for (int index : *lists[list])
      if (IControl* c = g->GetControl(index)) c->SetHidden(list != page);
  IQhTabButton* buttons[] = {plugin.SynthTabButton, plugin.ScopeTabButton, plugin.AboutTabButton};
  for (int b = 0; b < 3; ++b) {
    if (b == page || !buttons[b]) continue;
    buttons[b]->SetValue(0.0);
    buttons[b]->MarkChanged(true);
  }
  // Little of the old page stays, so the whole window is painted anew.
  g->SetAllControlsDirty();
}

}  // namespace

void KromVelto::ShowSynthTab() { ShowPage(*this, kSynthPage); }

void KromVelto::ShowScopeTab() {
  ShowPage(*this, kScopePage);
  // The scope starts empty: every point a gap.
  auto lock = Lock();
  ScopePoint gap;
  gap.gap = true;
  m_ScopeRing.Fill(gap);
}

void KromVelto::ShowAboutTab() { ShowPage(*this, kAboutPage); }
