/*
 * Builds the distortion section on the synth page. It fetches the section's bitmaps, declares the
 * parameter range from the unit's on/off to the gate level, and fills the display arrays. Only
 * then does it add the curve editor and its preview, which draw straight from those arrays on the
 * editor side. The bit-crusher, sample-rate and gate texts are made first but added only after
 * their title labels, so each follows its label in the page list and in drawing order. Their
 * pointers stay on the editor side for later caption updates.
 */
#include "editor/layout/DistortionSection.h"

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhCurve2.h"
#include "editor/controls/IQhDistoPresetMenu.h"
#include "editor/controls/IQhModeSwitch.h"
#include "editor/controls/IQhRestoreCurveButton.h"
#include "editor/layout/SectionKit.h"
#include "platform/iplug/ITextControl.h"

namespace P = ParameterIndex;

using namespace DistortionSection;

namespace {
// All four channels are zero, alpha included; this is passed as the preset menu's colour.
constexpr ArgbColor kTransparent{0, 0, 0, 0};
}  // namespace

void KromVelto::BuildDistortionSection() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  // Only fetches the strips; the returned values are dropped here.
  for (int resource : {kOnOffSwitch, kAmountKnob, kBitCrushKnob, kSampleRateKnob, kGateKnob, kShapeKnob, kPrevious,
                       kNext, kInterpolationStepper, kShaperModeStepper, kModeSwitch, kInvertSwitch, kPolaritySwitch,
                       kRestoreButton, kPreviewFrame, kEditorFrame, kMenuFrame})
    kit.Bitmap(resource);
  DeclareParams(P::kDistortionUnitOnOff, P::kGateCrackLevel);

  kit.Picture(kMenuFrame, 834, 366);
  kit.Picture(kEditorFrame, 826, 380);
  kit.Picture(kPreviewFrame, 643, 380);
  // The views draw what the display stage holds now.
  PublishShaperDisplays();
  PublishDistortionDisplays();
  // The 128-pixel square from 837,391 to 965,519 gives one column per curve point. It reads both
  // the distortion and the shaper arrays.
  m_EditorSide.CurveEditorView = new IQhCurve2(this, IntRect{837, 391, 965, 519}, m_EditorSide.DistortionCurveDisplay, m_EditorSide.ShaperCurveDisplay,
                                  KromVeltoEditorSide::kCurveViewPoints);
  m_EditorSide.CurveEditorView->SetTooltip("Distortion Curve Draw Area");
  // 120 by 36 pixels, one column per preview point.
  m_EditorSide.CurvePreviewView = new IQhCurve2(this, IntRect{653, 390, 773, 426}, m_EditorSide.DistortionSineDisplay, m_EditorSide.ShaperSineDisplay,
                                   KromVeltoEditorSide::kCurvePreviewPoints);
  m_EditorSide.CurvePreviewView->SetTooltip("Distortion Curve Signal Preview");
  // Every stroke in the editor also redraws the preview.
  m_EditorSide.CurveEditorView->SetLinkedView(m_EditorSide.CurvePreviewView);
  kit.Add(m_EditorSide.CurveEditorView);
  kit.Add(m_EditorSide.CurvePreviewView);
  kit.Label(IntRect{837, 525, 965, 541}, "Distortion Curve");
  kit.Label(IntRect{653, 432, 782, 448}, "Curve Preview");
  m_EditorSide.InterpolationText = kit.Label(IntRect{653, 447, 782, 463}, "interpolation");
  // The menu reads and writes the curve type itself; no control is bound to it.
  auto* menu = new IQhDistoPresetMenu(this, IntRect{837, 369, 966, 385}, &m_EditorSide.LabelTextStyle, kTransparent);
  menu->SetTextEntryLength(kMenuEntryLength);
  menu->SetTooltip("Distortion Curve Selection");
  kit.Add(menu);
  // Made here but not yet added; each is added just after its title label below.
  m_EditorSide.BitText = kit.MakeLabel(IntRect{639, 525, 699, 541}, "64 bit");
  m_EditorSide.RateText = kit.MakeLabel(IntRect{683, 525, 743, 541}, "44100 Hz");
  m_EditorSide.GateText = kit.MakeLabel(IntRect{727, 525, 787, 541}, "-oo dB");
  kit.Label(IntRect{776, 470, 836, 486}, "Amount");
  // A caption bound to the amount parameter, unlike the three kept texts above.
  kit.Caption(IntRect{776, 525, 836, 541}, P::kDistortionAmount);
  kit.Label(IntRect{639, 481, 699, 497}, "BitCrash");
  kit.Add(m_EditorSide.BitText);
  kit.Label(IntRect{683, 481, 743, 497}, "SmpRate");
  kit.Add(m_EditorSide.RateText);
  kit.Label(IntRect{727, 481, 787, 497}, "Gate");
  kit.Add(m_EditorSide.GateText);
  kit.Switch(P::kDistortionUnitOnOff, kOnOffSwitch, 652, 347);
  kit.Knob(P::kDistortionAmount, kAmountKnob, 786, 485);
  // Both steppers move the curve type over 42 values. They differ only in the last flag: false for
  // the left one, true for the right.
  kit.Stepper(kPrevious, 817, 366, P::kDistortionType, kCurveTypeCount, false, false);
  kit.Stepper(kNext, 966, 366, P::kDistortionType, kCurveTypeCount, false, true);
  // The same kind of stepper over the 5 interpolation values. Stepper returns the control, so its
  // tool-tip can be set in place.
  kit.Stepper(kInterpolationStepper, 779, 408, P::kDistortionCurveInterpolation, kInterpolationCount, true, true)
      ->SetTooltip("Distortion Curve Interpolation");
  kit.Switch(P::kDistortionMode, kModeSwitch, 779, 387);
  auto* restore = new IQhRestoreCurveButton(this, 779, 429, kit.Bitmap(kRestoreButton));
  restore->SetTooltip("Restore Original Curve");
  kit.Add(restore);
  kit.Knob(P::kBitCrusherQuantization, kBitCrushKnob, 654, 495);
  kit.Knob(P::kSampleRateReduction, kSampleRateKnob, 698, 495);
  kit.Knob(P::kGateCrackLevel, kGateKnob, 742, 495);
  kit.Label(IntRect{967, 470, 1027, 486}, "Amount");
  // The shaper amount reuses the distortion amount's knob strip, 191 pixels to the right.
  kit.Knob(P::kDynamicShaperAmount, kAmountKnob, 977, 485);
  kit.Caption(IntRect{967, 525, 1027, 541}, P::kDynamicShaperAmount);
  kit.Switch(P::kDynamicShaperInvertShape, kInvertSwitch, 976, 408);
  kit.Stepper(kShaperModeStepper, 976, 387, P::kDynamicShaperMode, kShaperModeCount, true, true);
  kit.Switch(P::kDynamicShaperPolarity, kPolaritySwitch, 976, 429);
  kit.Label(IntRect{1025, 470, 1085, 486}, "Shape");
  kit.Knob(P::kDynamicShaperWaveform, kShapeKnob, 1035, 485);
  m_EditorSide.ShaperWaveformText = kit.MakeLabel(IntRect{1025, 525, 1085, 541}, "shape");
  // Right-aligned text in the 129-wide strip under the curve editor. It is added last, so it is
  // drawn above both views.
  m_EditorSide.ShaperModeText = kit.MakeLabel(IntRect{835, 507, 964, 523}, "shaper mode", &m_EditorSide.RightLabelTextStyle);
  kit.Add(m_EditorSide.ShaperWaveformText);
  kit.Add(m_EditorSide.ShaperModeText);
}
