/*
 * Builds the synth page's pitch-envelope section through a SectionKit, which files each control in
 * the synth page list. It declares the envelope's parameter range and lays out four columns, each
 * with a label, a caption and a knob. It also adds a framed curve preview and an on/off switch.
 * Controls are added in drawing order, so the frame picture lies under the preview.
 */
#include "editor/layout/PitchEnvelopeSection.h"

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhCurve.h"
#include "editor/layout/SectionKit.h"

namespace P = ParameterIndex;

void KromVelto::InitReservedParams() { DeclareParams(P::kFirstReserved, P::kLastReserved); }

void KromVelto::BuildPitchEnvelopeSection() {
  using namespace PitchEnvelopeSection;
  DeclareParams(P::kPitchEnvelopeOnOff, P::kPitchEnvelopeDown);
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  static constexpr const char* kLabels[] = {"Amount", "Duration", "Power", "Down"};
  static constexpr int kParams[] = {P::kPitchEnvelopeAmount, P::kPitchEnvelopeDuration,
                                    P::kPitchEnvelopePower, P::kPitchEnvelopeDown};
  // Column j starts at 653 + 56 * j (653, 709, 765, 821). The knob at 663 + 56 * j sits 10 pixels
  // inside its 60-pixel text column.
  for (int j = 0; j < 4; ++j) {
    const int left = 653 + kColumnStep * j;
    kit.Label(IntRect{left, 130, left + 60, 146}, kLabels[j]);
    kit.Caption(IntRect{left, 176, left + 60, 192}, kParams[j]);
  }
  kit.Picture(kDisplayFrame, 658, 66);
  // The preview has a picture from the start.
  m_PitchEnvelope.RenderDisplay(m_EditorSide.PitchEnvelopeDisplay);
  m_EditorSide.PitchEnvelopePreview =
      kit.Add(new IQhCurve(this, IntRect{668, 76, 866, 126}, m_EditorSide.PitchEnvelopeDisplay, KromVeltoEditorSide::kPitchEnvelopeDisplayPoints));
  kit.Switch(P::kPitchEnvelopeOnOff, kOnOffSwitch, 652, 56);
  for (int j = 0; j < 4; ++j) kit.Knob(kParams[j], kKnob, 663 + kColumnStep * j, 139);
}
