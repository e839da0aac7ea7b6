// One level eye that follows the output level.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IControl.h"
#include "effects/EnvFollower.h"

class KromVelto;

class IQhVuEyeDrawer : public IControl {
 public:
  IQhVuEyeDrawer(KromVelto* plugin, const IntRect& rect, const Quarnholt::EnvFollower* follower, bool side, const BlendMode& blend);
  ~IQhVuEyeDrawer() override = default;

  bool Side() const { return m_Side; }

 private:
  KromVelto* m_Plugin;
  const Quarnholt::EnvFollower* m_Follower;
  bool m_Side;
};
