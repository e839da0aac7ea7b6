/*
 * Lays out the equaliser and the output section of the synth page. Each places a row of knobs
 * whose 60-pixel label and value boxes start 13 pixels left of the knob. The EQ bands and sweep
 * show values in text labels stored on the editor side, while the output columns use captions
 * bound to the parameter with a display format.
 */
#include "editor/layout/EqOutputSections.h"

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhCaptionControl.h"
#include "editor/layout/SectionKit.h"
#include "platform/iplug/ITextControl.h"

namespace P = ParameterIndex;

using namespace EqOutputSections;

namespace {
// Format codes passed to SectionKit::Caption to choose how a value is shown.
enum Format { kDecibels = 0, kPercent = 1, kCentred = 4 };
constexpr int kBoxWidth = 60;
}  // namespace

void KromVelto::BuildEqSection() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  for (int resource : {kValueFrame, kBassKnob, kMidKnob, kHighKnob, kSweepKnob}) kit.Bitmap(resource);
  kit.Picture(kValueFrame, 908, 643);
  DeclareParams(P::kEqBassRange, P::kEqLowPassHighPassFilter);
  // The text member is a reference, so assigning band.text in the loop writes the label into the
  // editor-side member even though the array is const.
  struct Band {
    int param, knob, x;
    const char* label;
    ITextControl*& text;
  };
  const Band bands[] = {{P::kEqBassRange, kBassKnob, 924, "Bass", m_EditorSide.EqBassText},
                        {P::kEqMidRange, kMidKnob, 974, "Mid", m_EditorSide.EqMidText},
                        {P::kEqHighRange, kHighKnob, 1024, "High", m_EditorSide.EqHighText}};
  for (const Band& band : bands) {
    kit.Knob(band.param, band.knob, band.x, 608);
    const int left = band.x - 13;
    kit.Label(IntRect{left, 594, left + kBoxWidth, 610}, band.label);
    band.text = kit.Label(IntRect{left, 647, left + kBoxWidth, 663}, "0.0 dB");
  }
  // The sweep's boxes centre on its knob, whatever its bitmap's width.
  const int sweepX = 1081;
  kit.Knob(P::kEqLowPassHighPassFilter, kSweepKnob, sweepX, 608);
  // For a 40-pixel bitmap, left = 1081 + (40 - 60) / 2 = 1071, so the 60-pixel box overhangs the
  // knob by 10 on each side.
  const int left = sweepX + (kit.Bitmap(kSweepKnob).Width - kBoxWidth) / 2;
  kit.Label(IntRect{left, 594, left + kBoxWidth, 610}, "LP/HP");
  m_EditorSide.SweepText = kit.Label(IntRect{left, 647, left + kBoxWidth, 663}, "freq.");
}

void KromVelto::BuildOutputSection() {
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  for (int resource : {kVolumeKnob, kPanKnob, kSaturationKnob, kDryWetKnob, kBypassSwitch}) kit.Bitmap(resource);
  // Three calls skip the two indices that lie between these in the index order: limit output,
  // after bypass, and the HQ filter, before output volume. Neither gets a control here.
  DeclareParams(P::kBypassAllEffects, P::kBypassAllEffects);
  DeclareParams(P::kOutputStereoPanning, P::kOutputDryWetMix);
  DeclareParams(P::kOutputVolume, P::kOutputVolume);
  kit.Switch(P::kBypassAllEffects, kBypassSwitch, 1058, 546);
  struct Column {
    int param, knob, x;
    const char* label;
    int format;
  };
  static constexpr Column kColumns[] = {{P::kOutputStereoPanning, kPanKnob, 924, "Pan", kCentred},
                                        {P::kOutputSaturation, kSaturationKnob, 974, "Sat", kPercent},
                                        {P::kOutputDryWetMix, kDryWetKnob, 1024, "Dry/Wet", kPercent}};
  for (const Column& c : kColumns) {
    kit.Knob(c.param, c.knob, c.x, 698);
    const int left = c.x - 13;
    kit.Label(IntRect{left, 684, left + kBoxWidth, 700}, c.label);
    kit.Caption(IntRect{left, 733, left + kBoxWidth, 749}, c.param, c.format);
  }
  // The 50-pixel volume bitmap at x 1074 centres on 1099, as do its 1069 to 1129 boxes.
  kit.Knob(P::kOutputVolume, kVolumeKnob, 1074, 690);
  kit.Label(IntRect{1069, 673, 1129, 689}, "Volume");
  kit.Caption(IntRect{1069, 740, 1129, 756}, P::kOutputVolume, kDecibels);
}
