#include "platform/iplug/IFileSelectorControl.h"

#include "platform/iplug/IGraphics.h"

IFileSelectorControl::IFileSelectorControl(IPlugBase* plug, const IntRect& rect, const BitmapStrip& bitmap,
                                           int action, const char* directory, const char* extensions)
    : IControl(plug, rect), m_Bitmap(bitmap), m_Directory(directory), m_Extensions(extensions), m_Action(action) {}

void IFileSelectorControl::MousePressed(int, int, MouseState*) {
  IGraphics* graphics = GetGUI();
  if (!graphics) return;
  m_State = kSelecting;
  MarkChanged(false);
  graphics->AskForFile(&m_File, m_Action, &m_Directory, m_Extensions.Get());
  SetValue(GetValue() > 0.5 ? 0.0 : 1.0);
  m_State = kDone;
  MarkChanged(true);
}

bool IFileSelectorControl::Paint(IGraphics* graphics) {
  if (!graphics || !m_Bitmap.IsValid()) return false;
  const BlendMode blend = PaintBlend();
  graphics->PaintBitmap(m_Bitmap, m_Rect, m_State == kSelecting ? 1 : 0, &blend);
  return true;
}
