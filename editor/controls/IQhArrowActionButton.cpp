#include "editor/controls/IQhArrowActionButton.h"

#include "core/KromVelto.h"

namespace {
constexpr int kVolumeFirst = 63;  // attack, decay, sustain, release, duration
constexpr int kFilterFirst = 70;
constexpr int kCopied = 5;
}  // namespace

IQhArrowActionButton::IQhArrowActionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int direction)
    : IContactControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}),
      m_Plugin(plugin),
      m_Direction(direction) {}

void IQhArrowActionButton::MousePressed(int, int, MouseState*) {
  SetValue(1.0);
  MarkChanged(true);
  if (!m_Plugin) return;
  const int from = m_Direction == kFilterToVolume ? kFilterFirst : kVolumeFirst;
  const int to = m_Direction == kFilterToVolume ? kVolumeFirst : kFilterFirst;
  for (int i = 0; i < kCopied; ++i) {
    const double v = m_Plugin->CurrentValues().Load(ProgramValues::SlotForIndex(from + i));
    const PluginParameter* p = m_Plugin->GetParam(to + i);
    // The slot holds the parameter's own value; the framework takes it normalised.
    const double span = p ? p->Max() - p->Min() : 1.0;
    m_Plugin->SetParamFromEditor(to + i, span > 0.0 && p ? (v - p->Min()) / span : v);
  }
}
