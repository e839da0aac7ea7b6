/*
 * Builds one oscillator row of the synth page from a single routine called with 1, 2 or 3. The row
 * number shifts every y coordinate by kRowStep and picks the parameters through
 * OscillatorParameter(k - 1, row), the per-row text styles, the "01" to "03" number and the
 * oscillator's control struct on the editor side. That struct receives the preview, number text,
 * filter balance text, LFO rate knob and both filter type menus. Pictures are placed before the
 * controls that sit in their frames.
 */
#include "editor/layout/OscillatorSections.h"

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhCaptionControl.h"
#include "editor/controls/IQhCurve.h"
#include "editor/controls/IQhFilterUnitMenu.h"
#include "editor/controls/IQhLfoSignalTypePresetMenu.h"
#include "editor/controls/IQhModeSwitch.h"
#include "editor/controls/IQhWaveformPresetMenu.h"
#include "editor/layout/SectionKit.h"
#include "platform/iplug/IBitmapControl.h"
#include "platform/iplug/IFaderControl.h"
#include "platform/iplug/IKnobMultiControl.h"
#include "platform/iplug/ITextControl.h"

namespace {

using namespace OscillatorSections;
using Row = ParameterIndex::OscillatorRow;

// Caption formats of the oscillator rows.
enum Format { kDecibels = 0, kPercent = 1, kPitchSemitones = 2, kPlusMinusOne = 3, kCentred = 4, kScaled = 5, kSyncMultiplier = 7 };

// Colour passed to each menu constructor below.
constexpr ArgbColor kTransparent{0, 0, 0, 0};

}  // namespace

void KromVelto::BuildOscillator1Section() { BuildOscillatorSection(1); }
void KromVelto::BuildOscillator2Section() { BuildOscillatorSection(2); }
void KromVelto::BuildOscillator3Section() { BuildOscillatorSection(3); }

// k must be 1 to 3, because k - 1 indexes the three-element arrays here and
// m_EditorSide.Oscillators.
void KromVelto::BuildOscillatorSection(int k) {
  // On/off and LFO-to-pan are the first and last rows of an oscillator's parameter order, so this
  // range declares all of its rows.
  DeclareParams(ParameterIndex::OscillatorParameter(k - 1, Row::kOnOff),
                ParameterIndex::OscillatorParameter(k - 1, Row::kLfoToPan));
  KromVeltoEditorSide::OscillatorControls& osc = m_EditorSide.Oscillators[k - 1];
  SectionKit kit(*this, m_EditorSide.SynthPageControls);
  // dy is 0, 145 and 290, so oscillator 3's pitch knob at y 83 lands at 373.
  const int dy = kRowStep * (k - 1);
  auto p = [k](Row row) { return ParameterIndex::OscillatorParameter(k - 1, row); };
  // Only top and bottom move; the x coordinates are the same for every row.
  auto box = [dy](int left, int top, int right, int bottom) { return IntRect{left, top + dy, right, bottom + dy}; };
  const TextStyle* menuStyles[] = {&m_EditorSide.Osc1MenuTextStyle, &m_EditorSide.Osc2MenuTextStyle, &m_EditorSide.Osc3MenuTextStyle};
  const TextStyle* numberStyles[] = {&m_EditorSide.Osc1NumberTextStyle, &m_EditorSide.Osc2NumberTextStyle, &m_EditorSide.Osc3NumberTextStyle};
  static constexpr const char* kNumbers[] = {"01", "02", "03"};

  // Only the waveform display bitmap differs per oscillator; the other pictures share one
  // resource.
  kit.Picture(kWaveformDisplay[k - 1], 80, 70 + dy);
  kit.Picture(kWaveformNameDisplay, 104, 124 + dy);
  osc.WaveformNumberText = kit.Label(box(92, 78, 105, 94), kNumbers[k - 1], numberStyles[k - 1]);
  // The curve draws kOscillatorPreviewPoints points from osc.Preview.
  osc.WaveformPreview = kit.Add(new IQhCurve(this, box(90, 80, 195, 120), osc.Preview, KromVeltoEditorSide::kOscillatorPreviewPoints));
  auto* waveformMenu =
      kit.Add(new IQhWaveformPresetMenu(this, k - 1, box(90, 127, 195, 143), menuStyles[k - 1], kTransparent));
  waveformMenu->SetTooltip("Waveform Selection");
  kit.Label(box(197, 69, 257, 85), "Pitch");
  kit.Caption(box(197, 113, 257, 129), p(Row::kPitch), kPitchSemitones);
  kit.Label(box(237, 69, 297, 85), "Tune");
  kit.Caption(box(237, 113, 297, 129), p(Row::kTune), kPlusMinusOne);
  kit.Label(box(197, 132, 257, 148), "Phase");
  kit.Caption(box(197, 176, 257, 192), p(Row::kStartPhase), kPlusMinusOne);
  kit.Label(box(421, 69, 481, 85), k == 3 ? "Freq" : "Freq.");
  kit.Caption(box(421, 113, 481, 129), p(Row::kLfoRate), kScaled, 20.0, "Hz");
  kit.Label(box(303, 76, 363, 92), "Cutoff");
  kit.Caption(box(303, 131, 363, 147), p(Row::kFilterCutoff));
  kit.Label(box(358, 76, 418, 92), "Reso/BW");
  kit.Caption(box(358, 131, 418, 147), p(Row::kFilterResonance));
  // The track is placed as a plain bitmap, with the fader at the same point. The fader takes the
  // track's width as its length, so a different track bitmap changes both together.
  const BitmapStrip track = kit.Bitmap(kFaderTrack);
  kit.Add(new IBitmapControl(this, 318, 146 + dy, track));
  kit.Add(new IFaderControl(this, 318, 146 + dy, track.Width, p(Row::kFilterBalance), kit.Bitmap(kFaderHandle)));
  // Both filter steppers cycle through kFilterTypeCount types, one for the left filter row and one
  // for the right.
  kit.Stepper(kFilterStepper, 261, 143 + dy, p(Row::kFilterTypeLeft), kFilterTypeCount, true, true)->SetTooltip("Select Next Filter");
  kit.Stepper(kFilterStepper, 409, 143 + dy, p(Row::kFilterTypeRight), kFilterTypeCount, true, true)->SetTooltip("Select Next Filter");
  // The balance text spans exactly the track's width, just below it.
  osc.FilterBalanceText = kit.Label(box(318, 169, 318 + track.Width, 185), "filter balance text");
  static constexpr const char* kLfoLabels[] = {"Amp", "Tune", "Filter", "Pan"};
  static constexpr Row kLfoTargets[] = {Row::kLfoToVolume, Row::kLfoToTune, Row::kLfoToFilter, Row::kLfoToPan};
  // Label boxes start at 461, 501, 541 and 581.
  for (int j = 0; j < 4; ++j) {
    const int left = 461 + 40 * j;
    kit.Label(box(left, 69, left + 60, 85), kLfoLabels[j]);
    kit.Caption(box(left, 113, left + 60, 129), p(kLfoTargets[j]));
  }
  kit.Label(box(501, 132, 561, 148), "Pan");
  kit.Caption(box(501, 176, 561, 192), p(Row::kPan), kCentred);
  kit.Label(box(541, 132, 601, 148), "Sat");
  kit.Caption(box(541, 176, 601, 192), p(Row::kSaturation), kPercent);
  kit.Label(box(581, 132, 641, 148), "Vol");
  kit.Caption(box(581, 176, 641, 192), p(Row::kVolume), kDecibels);
  kit.Switch(p(Row::kOnOff), kOnOffSwitch, 78, 56 + dy);
  // Both waveform steppers drive kWaveform over kWaveformCount values and differ only in bitmap,
  // position, last flag and tooltip.
  kit.Stepper(kPrevious, 86, 124 + dy, p(Row::kWaveform), kWaveformCount, false, false)
      ->SetTooltip(k == 1 ? "Select Previous Waveform" : "Previous Waveform");
  kit.Stepper(kNext, 179, 124 + dy, p(Row::kWaveform), kWaveformCount, false, true)
      ->SetTooltip(k == 1 ? "Select Next Waveform" : "Next Waveform");
  // The LFO mode display sits 4 pixels above its menu in the first row, 3 in the others.
  kit.Picture(kFilterTypeDisplay, 143, k == 1 ? 165 : 166 + dy);
  // All three LFO menus share one text style, unlike the waveform menus.
  auto* lfoMenu = kit.Add(new IQhLfoSignalTypePresetMenu(this, k - 1, box(143, 169, 205, 185), &m_EditorSide.LfoMenuTextStyle, kTransparent));
  lfoMenu->SetTooltip("LFO Signal Mode Selection");
  kit.Label(box(143, 151, 205, 167), "LFO Mode");
  kit.Switch(p(Row::kLinkAllLfos), kLfoLinkButton, 83, 166 + dy);
  kit.Label(box(461, 132, 521, 148), "Sync.");
  // The sync knob and its caption both follow kLfoTempoSync; the caption uses the sync multiplier
  // format.
  kit.Knob(p(Row::kLfoTempoSync), kLfoSyncKnob, 476, 146 + dy);
  kit.Caption(box(461, 176, 521, 192), p(Row::kLfoTempoSync), kSyncMultiplier);
  kit.Knob(p(Row::kPitch), kPitchKnob, 212, 83 + dy);
  kit.Knob(p(Row::kTune), kTuneKnob, 252, 83 + dy);
  // Start phase reuses the pitch knob bitmap.
  kit.Knob(p(Row::kStartPhase), kPitchKnob, 212, 146 + dy);
  // The LFO rate knob is the only knob whose pointer is kept.
  osc.LfoRateKnob = kit.Knob(p(Row::kLfoRate), kLfoKnob, 436, 83 + dy);
  kit.Knob(p(Row::kFilterCutoff), kCutoffKnob, 313, 91 + dy);
  kit.Knob(p(Row::kFilterResonance), kResonanceKnob, 368, 91 + dy);
  kit.Knob(p(Row::kPan), kPanKnob, 516, 146 + dy);
  kit.Knob(p(Row::kSaturation), kSaturationKnob, 556, 146 + dy);
  kit.Knob(p(Row::kVolume), kVolumeKnob, 596, 146 + dy);
  // Knobs go at 476 + 40 * j, 15 pixels in from the label boxes of the same j.
  for (int j = 0; j < 4; ++j) kit.Knob(p(kLfoTargets[j]), kLfoKnob, 476 + 40 * j, 83 + dy);
  kit.Picture(kFilterTypeDisplay, 254, 165 + dy);
  kit.Picture(kFilterTypeDisplay, 402, 165 + dy);
  // Menu indices are 2(k-1) and 2(k-1)+1, so oscillator 2 uses 2 and 3. The three rows together
  // use 0 to 5, apart from the 6 and 7 EffectSections gives the filter unit's menus. These menus
  // are passed no text style.
  osc.LeftFilterTypeMenu = kit.Add(new IQhFilterUnitMenu(this, 2 * (k - 1), box(254, 169, 316, 185), nullptr, kTransparent));
  osc.LeftFilterTypeMenu->SetTooltip("Left Filter Type Selection");
  osc.RightFilterTypeMenu =
      kit.Add(new IQhFilterUnitMenu(this, 2 * (k - 1) + 1, box(402, 169, 464, 185), nullptr, kTransparent));
  osc.RightFilterTypeMenu->SetTooltip("Right Filter Type Selection");
}
