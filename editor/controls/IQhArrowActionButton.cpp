/*
 * Copies attack, decay, sustain, release and duration from one envelope to the other when the
 * button is pressed. Each raw value is read from the plug-in's current values, normalised against
 * the target parameter's range, and set through SetParamFromEditor, so each target runs the whole
 * parameter change.
 */
#include "editor/controls/IQhArrowActionButton.h"

#include "base/ParameterIds.h"
#include "core/KromVelto.h"

namespace {
namespace P = ParameterIndex;
// What a copy carries, in the same order for both envelopes; velocity and amount stay.
constexpr int kCopied = 5;
constexpr int kVolumeParams[kCopied] = {P::kVolumeEnvelopeAttack, P::kVolumeEnvelopeDecay,
                                        P::kVolumeEnvelopeSustain, P::kVolumeEnvelopeRelease,
                                        P::kVolumeEnvelopeDuration};
constexpr int kFilterParams[kCopied] = {P::kFilterEnvelopeAttack, P::kFilterEnvelopeDecay,
                                        P::kFilterEnvelopeSustain, P::kFilterEnvelopeRelease,
                                        P::kFilterEnvelopeDuration};
}  // namespace

IQhArrowActionButton::IQhArrowActionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int direction)
    : IContactControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}),
      m_Plugin(plugin),
      m_Direction(direction) {}

void IQhArrowActionButton::MousePressed(int, int, MouseState*) {
  // The pressed state is shown and marked for redraw before the copy. It is drawn even when there
  // is no plug-in.
  SetValue(1.0);
  MarkChanged(true);
  if (!m_Plugin) return;
  // Any direction other than kFilterToVolume copies the volume envelope onto the filter envelope.
  const int* from = m_Direction == kFilterToVolume ? kFilterParams : kVolumeParams;
  const int* to = m_Direction == kFilterToVolume ? kVolumeParams : kFilterParams;
  for (int i = 0; i < kCopied; ++i) {
    const double v = m_Plugin->CurrentValues().Load(ProgramSlot::SlotOf(from[i]));
    const PluginParameter* p = m_Plugin->GetParam(to[i]);
    // The slot holds the parameter's own value; the framework takes it normalised.
    const double span = p ? p->Max() - p->Min() : 1.0;
    // For example, with a target range of 0..2, a stored value of 0.5 becomes 0.25. With a missing
    // parameter or a zero span, the raw value is passed unchanged.
    m_Plugin->SetParamFromEditor(to[i], span > 0.0 && p ? (v - p->Min()) / span : v);
  }
}
