/*
 * A momentary link button: a press tries its primary address, then its secondary, through the
 * GUI's web page opener.
 */
#include "editor/controls/IQhUrlButton.h"

#include "core/KromVelto.h"
#include "platform/iplug/IGraphics.h"

IQhUrlButton::IQhUrlButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, const char* primary,
                           const char* secondary)
    : IContactControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}),
      m_Primary(primary),
      m_Secondary(secondary) {}

void IQhUrlButton::MousePressed(int, int, MouseState*) {
  SetValue(1.0);
  if (IGraphics* g = GetGUI()) {
    // An empty primary counts as not opened, so the secondary is tried.
    const bool opened = !m_Primary.IsEmpty() && g->OpenWebPage(m_Primary.Get());
    if (!opened && !m_Secondary.IsEmpty()) g->OpenWebPage(m_Secondary.Get());
  }
  MarkChanged(true);
}
