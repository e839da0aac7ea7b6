// Copies one envelope's attack, decay, sustain, release and duration onto the other (velocity
// and amount stay): direction 1 the filter envelope onto the volume envelope, 0 the other way.
#pragma once

#include "platform/iplug/IContactControl.h"

class KromVelto;

class IQhArrowActionButton : public IContactControl {
 public:
  enum Direction : int { kVolumeToFilter = 0, kFilterToVolume = 1 };

  IQhArrowActionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int direction);
  ~IQhArrowActionButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  int Direction() const { return m_Direction; }

 private:
  KromVelto* m_Plugin;
  int m_Direction;
};
