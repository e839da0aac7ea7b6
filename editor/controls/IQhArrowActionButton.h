// Copies one envelope's times onto the other.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IContactControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhArrowActionButton : public IContactControl {
 public:
  IQhArrowActionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int direction);
  ~IQhArrowActionButton() override = default;

  int Direction() const { return m_Direction; }

 private:
  KromVelto* m_Plugin;
  int m_Direction;
};
