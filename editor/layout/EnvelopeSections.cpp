/*
 * Builds the volume or the filter envelope section of the synth page from one routine chosen by a
 * flag. The two sections share every layout coordinate and differ only by a horizontal shift,
 * their parameter set, knob bitmap, plot buffer and the editor-side members that receive the
 * preview and value texts. The volume pass also adds the ADSR shape knob and the two copy buttons.
 * Each pass declares its parameters before adding controls through a SectionKit bound to the synth
 * page's control list.
 */
#include "editor/layout/EnvelopeSections.h"

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhArrowActionButton.h"
#include "editor/controls/IQhCaptionControl.h"
#include "editor/controls/IQhCurve.h"
#include "editor/layout/SectionKit.h"
#include "platform/iplug/ITextControl.h"

namespace {
namespace P = ParameterIndex;

// The seven parameters both envelopes have.
struct EnvelopeParams {
  // Fields follow the parameters' index order from attack to amount, so a range from attack to
  // amount covers all seven.
  int attack, decay, sustain, release, duration, velocity, amount;
};
constexpr EnvelopeParams kVolume{P::kVolumeEnvelopeAttack,   P::kVolumeEnvelopeDecay,
                                 P::kVolumeEnvelopeSustain,  P::kVolumeEnvelopeRelease,
                                 P::kVolumeEnvelopeDuration, P::kVolumeEnvelopeVelocity,
                                 P::kVolumeEnvelopeAmount};
constexpr EnvelopeParams kFilter{P::kFilterEnvelopeAttack,   P::kFilterEnvelopeDecay,
                                 P::kFilterEnvelopeSustain,  P::kFilterEnvelopeRelease,
                                 P::kFilterEnvelopeDuration, P::kFilterEnvelopeVelocity,
                                 P::kFilterEnvelopeAmount};
enum Direction { kVolumeToFilter = 0, kFilterToVolume = 1 };
}  // namespace

void KromVelto::BuildVolumeEnvelopeSection() { BuildEnvelopeSection(true); }
void KromVelto::BuildFilterEnvelopeSection() { BuildEnvelopeSection(false); }

void KromVelto::BuildEnvelopeSection(bool volume) {
  using namespace EnvelopeSections;
  // The reference picks one of the two constant tables, so the rest of the routine reads params.*
  // without branching.
  const EnvelopeParams& params = volume ? kVolume : kFilter;
  if (volume) {
    // The volume range ends at its amount; the ADSR shape lies further on in the index order and
    // needs its own call.
    DeclareParams(kVolume.attack, kVolume.amount);
    DeclareParams(P::kAdsrEnvelopeShape, P::kAdsrEnvelopeShape);
  } else {
    // the two feeds to the distortion stage have no control
    DeclareParams(kFilter.attack, P::kFilterEnvelopeToDynamicShaper);
  }
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  // kFilterShift is 315, so the attack label's box at x 70 lands at 385 in the filter section;
  // box() and every knob x add dx.
  const int dx = volume ? 0 : kFilterShift;
  auto box = [dx](int left, int top, int right, int bottom) { return IntRect{left + dx, top, right + dx, bottom}; };
  const int knob = volume ? kVolumeKnob : kFilterKnob;
  if (volume) {
    kit.Bitmap(kCopyToVolume);
    kit.Bitmap(kCopyToFilter);
  }

  kit.Picture(volume ? kVolumePlotFrame : kFilterPlotFrame, 74 + dx, 504);
  double* plot = volume ? m_EditorSide.VolumeEnvelopePlot : m_EditorSide.FilterEnvelopePlot;
  (volume ? m_VolumeDisplayEnvelope : m_FilterDisplayEnvelope).RenderDisplay(plot, 1.0);
  // The curve box is 41 pixels tall (516 to 557), the same as kPlotScale passed as scale and
  // centre.
  auto* preview = new IQhCurve(this, box(86, 516, 202, 557), plot, KromVeltoEditorSide::kEnvelopePlotPoints);
  preview->SetScale(kPlotScale);
  preview->SetCentre(kPlotScale);
  (volume ? m_EditorSide.VolumeEnvelopePreview : m_EditorSide.FilterEnvelopePreview) = kit.Add(preview);

  // These references bind to the editor-side members, so the assignments below store each label
  // pointer in the member for this envelope; each label starts with placeholder text.
  ITextControl*& attack = volume ? m_EditorSide.VolumeAttackText : m_EditorSide.FilterEnvelopeAttackText;
  ITextControl*& decay = volume ? m_EditorSide.VolumeDecayText : m_EditorSide.FilterEnvelopeDecayText;
  ITextControl*& release = volume ? m_EditorSide.VolumeReleaseText : m_EditorSide.FilterEnvelopeReleaseText;
  ITextControl*& velocity = volume ? m_EditorSide.VolumeVelocityText : m_EditorSide.FilterEnvelopeVelocityText;
  ITextControl*& amount = volume ? m_EditorSide.VolumeAmountText : m_EditorSide.FilterEnvelopeAmountText;
  attack = kit.MakeLabel(box(70, 612, 130, 628), "0.0 s");
  decay = kit.MakeLabel(box(118, 612, 178, 628), "0.0 s");
  release = kit.MakeLabel(box(214, 612, 274, 628), "0.0 s");
  velocity = kit.MakeLabel(box(262, 548, 322, 564), "0.0");
  amount = kit.MakeLabel(box(262, 612, 322, 628), "0.0");
  // MakeLabel only creates each label; this loop adds all five to the page.
  for (ITextControl* text : {attack, decay, release, velocity, amount}) kit.Add(text);

  // Sustain and duration have no text member; their values show through captions bound to the
  // parameter.
  kit.Caption(box(166, 612, 226, 628), params.sustain, 1);
  kit.Caption(box(214, 548, 274, 564), params.duration, 5, 5.0, "s");
  kit.Label(box(70, 569, 130, 585), "Attack");
  kit.Label(box(118, 569, 178, 585), "Decay");
  kit.Label(box(166, 569, 226, 585), "Sustain");
  kit.Label(box(214, 569, 274, 585), "Release");
  kit.Label(box(214, 505, 274, 521), "Duration");
  kit.Label(box(262, 505, 322, 521), "Velocity");
  kit.Label(box(262, 569, 322, 585), "Amount");
  // The ADSR copy and shape items exist once, so they use absolute rectangles instead of box().
  if (volume) {
    kit.Label(IntRect{326, 490, 386, 506}, "ADSR Copy");
    kit.Label(IntRect{325, 569, 385, 585}, "ADSR Shape");
    kit.Caption(IntRect{325, 612, 385, 628}, P::kAdsrEnvelopeShape);
  }
  // Attack, decay, sustain and release in the bottom row; duration and velocity above release
  // and amount.
  const int bottomRow[] = {params.attack, params.decay, params.sustain, params.release};
  // Knobs step 48 pixels, at x 85, 133, 181 and 229 for volume and 400, 448, 496 and 544 for
  // filter. Each sits 15 right of its 60-pixel label box.
  for (int j = 0; j < 4; ++j) kit.Knob(bottomRow[j], knob, 85 + 48 * j + dx, 582);
  // Duration sits above release (x 229) and velocity above amount (x 277).
  kit.Knob(params.duration, knob, 229 + dx, 518);
  kit.Knob(params.velocity, knob, 277 + dx, 518);
  kit.Knob(params.amount, knob, 277 + dx, 582);
  if (volume) {
    // The upper button at y 505 carries kVolumeToFilter with the kCopyToFilter bitmap, and the
    // lower one at 527 carries kFilterToVolume with kCopyToVolume.
    kit.Add(new IQhArrowActionButton(this, 332, 505, kit.Bitmap(kCopyToFilter), kVolumeToFilter));
    kit.Add(new IQhArrowActionButton(this, 332, 527, kit.Bitmap(kCopyToVolume), kFilterToVolume));
    kit.Knob(P::kAdsrEnvelopeShape, kVolumeKnob, 340, 582);
  }
}
