// A link button of the about page: opens its address with the desktop's opener, or the
// secondary address when the first cannot be opened.
#pragma once

#include "platform/iplug/HeapString.h"
#include "platform/iplug/IContactControl.h"

class KromVelto;

class IQhUrlButton : public IContactControl {
 public:
  IQhUrlButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, const char* primary,
               const char* secondary);
  ~IQhUrlButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  const char* Primary() const { return m_Primary.Get(); }
  const char* Secondary() const { return m_Secondary.Get(); }

 private:
  HeapString m_Primary;
  HeapString m_Secondary;
};
