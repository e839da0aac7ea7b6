/*
 * Paints one eye as a filled triangle whose red channel follows the envelope follower's level for
 * its side.
 */
#include "editor/controls/IQhVuEyeDrawer.h"

#include <cmath>

#include "core/KromVelto.h"
#include "effects/EnvFollower.h"
#include "platform/iplug/IGraphics.h"

IQhVuEyeDrawer::IQhVuEyeDrawer(KromVelto* plugin, const IntRect& rect, const Quarnholt::EnvFollower* follower,
                               bool leftSide, const BlendMode& blend)
    : IControl(plugin, rect, -1, blend), m_Plugin(plugin), m_Follower(follower), m_LeftSide(leftSide) {}

bool IQhVuEyeDrawer::Paint(IGraphics* graphics) {
  if (!graphics || !m_Follower) return false;
  double level = std::fabs(m_Follower->Level(m_LeftSide));
  // Levels above 1 and NaN both fail this test and are clamped to 1. A level of 0.5 gives red 127.
  if (!(level <= 1.0)) level = 1.0;
  const ArgbColor colour{255, static_cast<int>(255.0 * level), 0, 0};
  const BlendMode blend = PaintBlend();
  const IntRect& r = m_Rect;
  // The left eye's right angle sits bottom-left and the right eye's sits bottom-right.
  if (m_LeftSide)
    graphics->PaintFilledTriangle(colour, r.Left, r.Top, r.Left, r.Bottom, r.Right, r.Bottom, &blend);
  else
    graphics->PaintFilledTriangle(colour, r.Left, r.Bottom, r.Right, r.Bottom, r.Right, r.Top, &blend);
  return true;
}
