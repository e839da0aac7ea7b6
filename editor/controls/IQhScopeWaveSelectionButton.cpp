/*
 * The button keeps its own on flag. Each press flips it, shows it as frame 1 or 0, and passes it
 * to the scope view for this trace.
 */
#include "editor/controls/IQhScopeWaveSelectionButton.h"

#include "core/KromVelto.h"
#include "editor/controls/IQhWaveDrawer.h"

IQhScopeWaveSelectionButton::IQhScopeWaveSelectionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap,
                                                         int trace, bool on)
    : ISwitchControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}),
      m_Plugin(plugin),
      m_On(on),
      m_Trace(trace) {}

void IQhScopeWaveSelectionButton::MousePressed(int, int, MouseState*) {
  // The view is told the new state but never read back; the button's flag alone decides the next
  // state.
  m_On = !m_On;
  SetValue(m_On ? 1.0 : 0.0);
  if (m_Plugin && m_Plugin->EditorSide().ScopeView) m_Plugin->EditorSide().ScopeView->SetTraceOn(m_Trace, m_On);
  MarkChanged(true);
}
