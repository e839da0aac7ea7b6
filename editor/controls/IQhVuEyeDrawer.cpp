#include "editor/controls/IQhVuEyeDrawer.h"

#include "core/KromVelto.h"

IQhVuEyeDrawer::IQhVuEyeDrawer(KromVelto* plugin, const IntRect& rect, const Quarnholt::EnvFollower* follower, bool side, const BlendMode& blend)
    : IControl(plugin, rect, -1, blend), m_Plugin(plugin), m_Follower(follower), m_Side(side) {}
