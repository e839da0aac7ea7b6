/*
 * A press shows the pressed frame and asks the plug-in to show the page named by this button's
 * page number.
 */
#include "editor/controls/IQhTabButton.h"

#include "core/KromVelto.h"

IQhTabButton::IQhTabButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int page)
    : ISwitchControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}), m_Plugin(plugin), m_Page(page) {}

void IQhTabButton::MousePressed(int, int, MouseState*) {
  SetValue(1.0);
  if (m_Plugin) {
    switch (m_Page) {
      case KromVeltoEditorSide::kSynthPage:
        m_Plugin->ShowSynthTab();
        break;
      case KromVeltoEditorSide::kScopePage:
        m_Plugin->ShowScopeTab();
        break;
      case KromVeltoEditorSide::kAboutPage:
        m_Plugin->ShowAboutTab();
        break;
      // Any other page number only sets the frame.
      default:
        break;
    }
  }
  MarkChanged(true);
}
