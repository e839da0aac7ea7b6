#include "editor/controls/IQhSyncButton.h"

#include <algorithm>
#include <cmath>

#include "core/KromVelto.h"
#include "platform/iplug/IGraphics.h"

IQhSyncButton::IQhSyncButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int unit, double multiplier)
    : ISwitchControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}),
      m_Plugin(plugin),
      m_Multiplier(multiplier),
      m_Unit(unit) {
  SetValue(0.0);
}

void IQhSyncButton::MousePressed(int, int, MouseState*) {
  SetValue(1.0);
  if (m_Plugin) m_Plugin->SyncModulationRate(m_Unit, m_Multiplier);
  m_Multiplier *= 2.0;
  if (m_Multiplier > kMaxMultiplier) m_Multiplier = 1.0;
  MarkChanged(true);
}

void IQhSyncButton::MouseReleased(int, int, MouseState*) {
  SetValue(0.0);
  MarkChanged(true);
}

void KromVelto::SyncModulationRate(int unit, double multiplier) {
  if (unit != 0) return;
  constexpr int kRingFrequency = 123;
  auto lock = Lock();
  const double f = std::min(4000.0, multiplier * LastNoteFrequencyHz.load());
  const double n = std::isfinite(f) && f > 0.0 ? f / 4000.0 : 0.0;
  m_Values.Store(ProgramValues::SlotForIndex(kRingFrequency), n);
  m_RingModulator.SetNormalisedFrequency(n);
  PluginParameter* p = GetParam(kRingFrequency);
  if (p) p->SetNormalized(n);
  // The bound knob and caption follow; the host is not told.
  if (IGraphics* g = GetGUI()) g->SetParameterFromPlug(kRingFrequency, p ? p->GetNormalized() : n);
}
