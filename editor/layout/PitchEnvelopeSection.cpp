#include "editor/layout/PitchEnvelopeSection.h"

#include "core/KromVelto.h"
#include "editor/controls/IQhCurve.h"
#include "editor/layout/ParameterTable.h"
#include "editor/layout/SectionKit.h"

void KromVelto::InitReservedParams() { DeclareParams(ParameterIndex::kFirstReserved, ParameterIndex::kCount - 1); }

void KromVelto::BuildPitchEnvelopeSection() {
  using namespace PitchEnvelopeSection;
  DeclareParams(kFirstParam, kLastParam);
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  static constexpr const char* kLabels[] = {"Amount", "Duration", "Power", "Down"};
  for (int j = 0; j < 4; ++j) {
    const int left = 653 + kColumnStep * j;
    kit.Label(IntRect{left, 130, left + 60, 146}, kLabels[j]);
    kit.Caption(IntRect{left, 176, left + 60, 192}, kFirstParam + 1 + j);
  }
  kit.Picture(kDisplayFrame, 658, 66);
  // The preview has a picture from the start.
  m_PitchEnvelope.RenderDisplay(m_EditorSide.PitchEnvelopeDisplay);
  m_EditorSide.PitchEnvelopePreview =
      kit.Add(new IQhCurve(this, IntRect{668, 76, 866, 126}, m_EditorSide.PitchEnvelopeDisplay, KromVeltoEditorSide::kPitchEnvelopeDisplayPoints));
  kit.Switch(kFirstParam, kOnOffSwitch, 652, 56);
  for (int j = 0; j < 4; ++j) kit.Knob(kFirstParam + 1 + j, kKnob, 663 + kColumnStep * j, 139);
}
