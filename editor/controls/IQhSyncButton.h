// Tunes the ring modulator to the last played note: each press uses the next multiplier of
// 1, 2, 4, 8, 16, 32 and round again.
#pragma once

#include "platform/iplug/ISwitchControl.h"

class KromVelto;

class IQhSyncButton : public ISwitchControl {
 public:
  static constexpr double kMaxMultiplier = 32.0;

  // unit 0: the ring modulator.
  IQhSyncButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int unit = 0, double multiplier = 1.0);
  ~IQhSyncButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  void MouseReleased(int x, int y, MouseState* mouse) override;
  // The multiplier the next press uses.
  double Multiplier() const { return m_Multiplier; }
  int Unit() const { return m_Unit; }

 private:
  KromVelto* m_Plugin;
  double m_Multiplier;
  int m_Unit;
};
