#include "editor/controls/IQhResetButton.h"

#include "core/KromVelto.h"
#include "editor/controls/IQhMaxLevelText.h"

IQhResetButton::IQhResetButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : IContactControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}), m_Plugin(plugin) {}

void IQhResetButton::MousePressed(int, int, MouseState*) {
  SetValue(1.0);
  MarkChanged(true);
  if (m_Plugin) m_Plugin->RequestPeakReset();
}

void KromVelto::RequestPeakReset() {
  if (IsActive()) {
    PendingPeakReset.store(true);
    return;
  }
  auto lock = Lock();
  m_HeldPeakLeft.store(0.0);
  m_HeldPeakRight.store(0.0);
  if (MaxLevelTextControl) MaxLevelTextControl->MarkChanged(false);
}
