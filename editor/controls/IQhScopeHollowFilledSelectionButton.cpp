/*
 * Each press cycles the scope view's draw mode 0, 1, 2 and back to 0, and shows the new mode as
 * the switch's frame.
 */
#include "editor/controls/IQhScopeHollowFilledSelectionButton.h"

#include "core/KromVelto.h"
#include "editor/controls/IQhWaveDrawer.h"

IQhScopeHollowFilledSelectionButton::IQhScopeHollowFilledSelectionButton(KromVelto* plugin, int x, int y,
                                                                         const BitmapStrip& bitmap)
    : ISwitchControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}), m_Plugin(plugin) {}

void IQhScopeHollowFilledSelectionButton::MousePressed(int, int, MouseState*) {
  IQhWaveDrawer* scope = m_Plugin ? m_Plugin->EditorSide().ScopeView : nullptr;
  if (scope) {
    const int mode = scope->DrawMode();
    // Any mode other than 0 or 1 goes back to 0.
    const int next = mode == 0 ? 1 : (mode == 1 ? 2 : 0);
    scope->SetDrawMode(next);
    scope->MarkChanged(false);
    // Mode 0 maps to 0.0, mode 1 to 0.5 and mode 2 to 1.0, one value per frame of a three-frame
    // strip.
    SetValue(next * 0.5);
  }
  MarkChanged(true);
}
