// Opens a web page.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IContactControl.h"
#include "platform/iplug/HeapString.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhUrlButton : public IContactControl {
 public:
  IQhUrlButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, const char* primary, const char* secondary);
  ~IQhUrlButton() override = default;

  const char* Primary() const { return m_Primary.Get(); }
  const char* Secondary() const { return m_Secondary.Get(); }

 private:
  KromVelto* m_Plugin;
  HeapString m_Primary;
  HeapString m_Secondary;
};
