// One level eye of the about page: a red triangle filling half of the view, brighter the louder
// that side of the output is (the left eye follows the left channel, the right eye the right).
#pragma once

#include "platform/iplug/IControl.h"

class KromVelto;
namespace Quarnholt {
class EnvFollower;
}

class IQhVuEyeDrawer : public IControl {
 public:
  // leftSide: true for the left eye.
  IQhVuEyeDrawer(KromVelto* plugin, const IntRect& rect, const Quarnholt::EnvFollower* follower, bool leftSide,
                 const BlendMode& blend = BlendMode{kBlendSourceOver, 1.0f});
  ~IQhVuEyeDrawer() override = default;

  bool Paint(IGraphics* graphics) override;
  bool WantsMouse() const override { return false; }
  // True for the left eye.
  bool Side() const { return m_LeftSide; }

 private:
  KromVelto* m_Plugin;
  const Quarnholt::EnvFollower* m_Follower;
  bool m_LeftSide;
};
