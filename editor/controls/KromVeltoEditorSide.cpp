/*
 * Keeps the editor in step with the plug-in. After a parameter is applied, UpdateVoiceParamDisplay
 * and UpdateEffectParamDisplay rewrite caption texts, publish fresh envelope, waveform and curve
 * plots into shared buffers, and mark the affected controls for repaint. Page switching hides and
 * shows the three pages' control lists, and the scope's zoom, freeze and clearing also live here.
 * While the plug-in is active, curve operations and peak resets wait in atomic pending fields for
 * the block; TakeEditorRequests takes curve work and auditions before the voices run.
 * NotifyEditorDisplays marks the visible page's live displays afterwards.
 */
#include "editor/controls/KromVeltoEditorSide.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/SharedValue.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhCurve.h"
#include "editor/controls/IQhCurve2.h"
#include "editor/controls/IQhFilterUnitMenu.h"
#include "editor/controls/IQhHostInfoText.h"
#include "editor/controls/IQhMaxLevelText.h"
#include "editor/controls/IQhPlayButton.h"
#include "editor/controls/IQhTabButton.h"
#include "editor/controls/IQhVuEyeDrawer.h"
#include "editor/controls/IQhWaveDrawer.h"
#include "editor/controls/IZoomTextControl.h"
#include "platform/iplug/IGraphicsWin.h"
#include "platform/iplug/IKnobMultiControl.h"
#include "platform/iplug/SharedText.h"

using enum KromVeltoEditorSide::Page;
namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;

// ---- The texts, previews and plots the plug-in keeps, rewritten right after a parameter has
// been applied, on whatever thread changed it (under the plug-in lock). Texts are formatted into
// fixed buffers and land in the controls' shared texts, which any thread may rewrite.

namespace {

// The format attribute lets the compiler check each call's arguments against its printf format.
void SetText(ITextControl* control, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a buffer of SharedText::kCapacity, so vsnprintf cuts longer text short. A null
// control is ignored, so callers may pass controls that are null.
void SetText(ITextControl* control, const char* format, ...) {
  if (!control) return;
  char text[SharedText::kCapacity];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  control->SetTextFromPlug(text);
}

void Mark(IControl* control) {
  if (control) control->MarkChanged(true);
}

// "-oo dB" below any level, as the envelope amounts show it.
void SetAmountText(ITextControl* control, double amount) {
  // Amounts are linear gains: 0.5 shows as -6.0dB and 1.0 as 0.0dB. Zero or negative amounts have
  // no logarithm, hence the fixed text.
  if (amount > 0.0)
    SetText(control, "%3.1fdB", 20.0 * std::log10(amount));
  else
    SetText(control, "-oo dB");
}

void SetEnvelopeTimes(ITextControl* attack, ITextControl* decay, ITextControl* release, const AdsrEnvelope& e) {
  // A sample rate of zero falls back to 1.0 so the division stays finite, and the times then show
  // in samples. At 44100 Hz, an attack of 22050 samples shows 0.500 s.
  const double rate = e.SampleRate() > 0.0 ? e.SampleRate() : 1.0;
  SetText(attack, "%3.3f s", e.AttackSamples() / rate);
  SetText(decay, "%3.3f s", e.DecaySamples() / rate);
  SetText(release, "%3.3f s", e.ReleaseSamples() / rate);
}

}  // namespace

// Does nothing until the editor's graphics exist. Oscillator parameters are routed by their row,
// all others by their index.
void KromVelto::UpdateVoiceParamDisplay(int index) {
  KromVeltoEditorSide& side = m_EditorSide;
  if (!side.Graphics) return;
  // Reads the applied value from the program slot of a parameter index.
  const auto v = [this](int param) { return m_Values[ProgramValues::SlotForIndex(param)]; };
  if (P::IsOscillatorParameter(index)) {
    const int oscillator = P::OscillatorOf(index);
    KromVeltoEditorSide::OscillatorControls& osc = side.Oscillators[oscillator];
    // The value of another row of this same oscillator.
    const auto own = [&](Row row) { return v(P::OscillatorParameter(oscillator, row)); };
    const auto renderPreview = [&] {
      if (!osc.WaveformPreview) return;
      // The start phase is offset by 0.5 before rendering, so a value of 0.5 renders with offset
      // 0.
      PublishShared(osc.Preview, [&](double* out) {
        m_Waveforms.RenderPreview(own(Row::kWaveform), own(Row::kStartPhase) - 0.5, out);
      });
      Mark(osc.WaveformPreview);
    };
    switch (P::OscillatorRowOf(index)) {
      case Row::kWaveform:
        if (osc.WaveformNumberText && osc.WaveformPreview) {
          // Maps the normalised value to waveforms 1-41: 0 gives 01, 0.5 gives 21 and 1.0 gives
          // 41, with %2.2d padding to two digits. The preview renders only when both the number
          // text and the preview exist.
          SetText(osc.WaveformNumberText, "%2.2d", static_cast<int>(std::floor(40.0 * v(index) + 0.5)) + 1);
          renderPreview();
        }
        break;
      case Row::kStartPhase: renderPreview(); break;
      // A value of 0.25 shows 75.0% / 25.0%, because the first share falls as the value rises.
      case Row::kFilterBalance: SetText(osc.FilterBalanceText, "%3.1f%% / %3.1f%%", 100.0 * (1.0 - v(index)), 100.0 * v(index)); break;
      case Row::kFilterTypeLeft: Mark(osc.LeftFilterTypeMenu); break;
      case Row::kFilterTypeRight: Mark(osc.RightFilterTypeMenu); break;
      case Row::kLinkAllLfos:
      // Both rows decide which rate knobs are greyed, across all three oscillators.
      case Row::kLfoTempoSync: UpdateLfoRateControls(); break;
      default: break;
    }
  } else {
    // Attack, decay, sustain, release, duration and amount each change the plot, so times, amount
    // text and plot are redone together.
    const auto volume = [&] {
      SetEnvelopeTimes(side.VolumeAttackText, side.VolumeDecayText, side.VolumeReleaseText, m_VolumeDisplayEnvelope);
      SetAmountText(side.VolumeAmountText, v(P::kVolumeEnvelopeAmount));
      PublishShared(side.VolumeEnvelopePlot, [&](double* out) { m_VolumeDisplayEnvelope.RenderDisplay(out, v(P::kVolumeEnvelopeAmount)); });
      Mark(side.VolumeEnvelopePreview);
    };
    const auto filter = [&] {
      SetEnvelopeTimes(side.FilterEnvelopeAttackText, side.FilterEnvelopeDecayText, side.FilterEnvelopeReleaseText,
                       m_FilterDisplayEnvelope);
      SetAmountText(side.FilterEnvelopeAmountText, v(P::kFilterEnvelopeAmount));
      PublishShared(side.FilterEnvelopePlot, [&](double* out) { m_FilterDisplayEnvelope.RenderDisplay(out, v(P::kFilterEnvelopeAmount)); });
      Mark(side.FilterEnvelopePreview);
    };
    switch (index) {
      case P::kVolumeEnvelopeAttack: case P::kVolumeEnvelopeDecay: case P::kVolumeEnvelopeSustain:
      case P::kVolumeEnvelopeRelease: case P::kVolumeEnvelopeDuration: case P::kVolumeEnvelopeAmount:
        volume();
        break;
      case P::kVolumeEnvelopeVelocity:
        SetText(side.VolumeVelocityText, "%3.3f", v(P::kVolumeEnvelopeVelocity));
        break;
      case P::kFilterEnvelopeAttack: case P::kFilterEnvelopeDecay: case P::kFilterEnvelopeSustain:
      case P::kFilterEnvelopeRelease: case P::kFilterEnvelopeDuration: case P::kFilterEnvelopeAmount:
        filter();
        break;
      case P::kFilterEnvelopeVelocity:
        SetText(side.FilterEnvelopeVelocityText, "%3.3f", v(P::kFilterEnvelopeVelocity));
        break;
      // The shape applies to both envelopes, so both plots are rendered again while their texts
      // stay unchanged.
      case P::kAdsrEnvelopeShape:
        PublishShared(side.VolumeEnvelopePlot, [&](double* out) { m_VolumeDisplayEnvelope.RenderDisplay(out, v(P::kVolumeEnvelopeAmount)); });
        PublishShared(side.FilterEnvelopePlot, [&](double* out) { m_FilterDisplayEnvelope.RenderDisplay(out, v(P::kFilterEnvelopeAmount)); });
        Mark(side.VolumeEnvelopePreview);
        Mark(side.FilterEnvelopePreview);
        break;
      case P::kPitchBendRange: SetText(side.BendRangeText, "+/- %1.0f", m_PitchBendRangeSemitones); break;
      case P::kPitchEnvelopeOnOff: case P::kPitchEnvelopeAmount: case P::kPitchEnvelopeDuration:
      case P::kPitchEnvelopePower: case P::kPitchEnvelopeDown:
        PublishShared(side.PitchEnvelopeDisplay, [&](double* out) { m_PitchEnvelope.RenderDisplay(out); });
        Mark(side.PitchEnvelopePreview);
        break;
      // The unison count is read back from voice 0 rather than from the parameter value.
      case P::kUnisonVoices: SetText(side.UnisonText, "%d", static_cast<int>(m_Voices.Voice(0).UnisonCopies())); break;
      default: break;
    }
  }
  // Every path reaches this step. It moves the bound control to the parameter's value unless
  // m_ControlsFollowLater is set.
  if (const PluginParameter* p = GetParam(index); p && !m_ControlsFollowLater)
    side.Graphics->ShowParamValue(index, p->Value());
}

void KromVelto::UpdateEffectParamDisplay(int index) {
  KromVeltoEditorSide& side = m_EditorSide;
  if (!side.Graphics) return;
  const auto v = [this](int param) { return m_Values[ProgramValues::SlotForIndex(param)]; };
  Quarnholt::Distortion& distortion = m_DisplayDistortion.DistortionUnit();
  // Selector 0 brings the distortion curve to the front of both curve views. Selector 1, in
  // renderShaper, brings the shaper's curve forward.
  const auto renderDistortion = [&] {
    PublishDistortionDisplays();
    for (IQhCurve2* view : {side.CurveEditorView, side.CurvePreviewView})
      if (view) {
        view->SetFrontSelector(0);
        view->MarkChanged(true);
      }
  };
  const auto renderShaper = [&] {
    PublishShaperDisplays();
    for (IQhCurve2* view : {side.CurveEditorView, side.CurvePreviewView})
      if (view) {
        view->SetFrontSelector(1);
        view->MarkChanged(true);
      }
  };
  // The type and interpolation cases touch the curve editor only when all three of its controls
  // exist.
  const bool curveViews = side.InterpolationText && side.CurveEditorView && side.CurvePreviewView;
  switch (index) {
    case P::kEqBassRange: SetText(side.EqBassText, "%3.1fdB", m_Equalizer.BassGainDb()); break;
    case P::kEqMidRange: SetText(side.EqMidText, "%3.1fdB", m_Equalizer.MidGainDb()); break;
    case P::kEqHighRange: SetText(side.EqHighText, "%3.1fdB", m_Equalizer.TrebleGainDb()); break;
    case P::kEqLowPassHighPassFilter:
      // HP or LP follows the sweep's own value, while the percent comes from the parameter: 0.75
      // gives 50.0% HP, 0.25 gives 50.0% LP and 0.5 gives 0.0% HP.
      if (m_MainSweep.Value() >= 0.5)
        SetText(side.SweepText, "%1.1f%% HP", (v(P::kEqLowPassHighPassFilter) - 0.5) * 200.0);
      else
        SetText(side.SweepText, "%1.1f%% LP", (1.0 - 2.0 * v(P::kEqLowPassHighPassFilter)) * 100.0);
      break;
    case P::kDistortionAmount: renderDistortion(); break;
    case P::kDistortionType:
      if (curveViews) RefreshCurveEditorFromDistortion();
      break;
    case P::kDistortionMode:
    case P::kDistortionCurveInterpolation:
      if (curveViews) {
        static const char* const kNames[] = {"[no interpolation]", "[linear interpolation]", "[cosine interpolation]",
                                             "[cubic interpolation]", "[hermite interpolation]"};
        const DistortionCurve* curve = distortion.CurrentCurve();
        // Without a current curve the mode becomes 5, which, like any mode from 5 up, shows the
        // unknown text.
        const std::uint32_t mode = curve ? curve->InterpolationMode() : 5;
        SetText(side.InterpolationText, "%s", mode < 5 ? kNames[mode] : "[unknown interpolation]");
        renderDistortion();
      }
      break;
    case P::kDynamicShaperAmount: case P::kDynamicShaperInvertShape: case P::kDynamicShaperPolarity:
      renderShaper();
      break;
    case P::kDynamicShaperWaveform:
    case P::kDynamicShaperMode: {
      static const char* const kWaveforms[] = {"Sine", "Triangle", "Pulse"};
      static const char* const kModes[] = {"Shaper", "Sat.Shaper", "Boost Shaper", "Boost+Sat.Shaper"};
      const int waveform = m_DisplayDistortion.Shaper().WaveformChoice();
      const int mode = m_DisplayDistortion.Shaper().ModeChoice();
      // The waveform text changes only with the waveform parameter, but the mode text is rewritten
      // for either. Out-of-range choices show the first name.
      if (index == P::kDynamicShaperWaveform)
        SetText(side.ShaperWaveformText, "%s", waveform >= 0 && waveform < 3 ? kWaveforms[waveform] : "Sine");
      SetText(side.ShaperModeText, "%s", mode >= 0 && mode < 4 ? kModes[mode] : "Shaper");
      renderShaper();
      break;
    }
    case P::kBitCrusherQuantization: SetText(side.BitText, "%2.1fbit", m_DisplayDistortion.Bits()); break;
    case P::kSampleRateReduction: {
      const int rate = static_cast<int>(distortion.SampleRate());
      const std::uint32_t hold = distortion.HoldPeriod();
      // With a nonzero hold period and a factor other than 1, the shown rate is the sample rate
      // divided by the hold in integers: 44100 Hz held for 4 samples shows 11025Hz. Otherwise the
      // plain rate shows.
      SetText(side.RateText, "%dHz",
              hold != 0 && distortion.ReductionFactor() != 1.0 ? rate / static_cast<int>(hold) : rate);
      break;
    }
    case P::kGateCrackLevel:
      // The test reads the parameter, but the dB figure comes from the distortion's gate
      // threshold. A zero parameter shows -oodB.
      if (v(P::kGateCrackLevel) > 0.0)
        SetText(side.GateText, "%3.1fdB", 20.0 * std::log10(distortion.GateThreshold()));
      else
        SetText(side.GateText, "-oodB");
      break;
    case P::kFilterBalance:
      SetText(side.FilterUnitBalanceText, "%3.1f%% / %3.1f%%", 100.0 * (1.0 - v(P::kFilterBalance)),
              100.0 * v(P::kFilterBalance));
      break;
    case P::kFilterCutoffFrequency: SetText(side.CutoffText, "%.1lfHz", m_MainFilter.Filter1CutoffHz()); break;
    case P::kFilter1Type: Mark(side.Filter1TypeMenu); break;
    case P::kFilter2Type: Mark(side.Filter2TypeMenu); break;
    case P::kFilterTransitionSpeed: {
      const int speed = m_MainFilter.GetTransitionSpeed();
      // Speed 0 is Slow and 1 is Medium; any other value, negative ones included, shows Fast.
      SetText(side.TransitionText, "%s", speed == 0 ? "Slow" : (speed == 1 ? "Medium" : "Fast"));
      break;
    }
    case P::kRingModulationWaveform: {
      static const char* const kForms[] = {"Sine", "Pulse", "Saw", "Sine2", "Sine3"};
      const int form = m_RingModulator.Waveform();
      // Forms outside 1-4 show Sine, so form 0 shows Sine as well.
      SetText(side.RingWaveformText, "%s", form >= 1 && form <= 4 ? kForms[form] : "Sine");
      break;
    }
    // The held peaks start afresh under a new limit.
    case P::kLimitOutput: RequestPeakReset(); break;
    default: break;
  }
  if (const PluginParameter* p = GetParam(index); p && !m_ControlsFollowLater)
    side.Graphics->ShowParamValue(index, p->Value());
}

// If any oscillator has both link and tempo sync on, all three rate knobs are greyed. Otherwise a
// knob is greyed only when its own oscillator syncs. Oscillators without a knob are skipped.
void KromVelto::UpdateLfoRateControls() {
  const auto v = [this](int k, Row row) { return m_Values[ProgramSlot::OscillatorSlot(k, row)]; };
  bool anyLinkedAndSynced = false;
  for (int k = 0; k < 3; ++k)
    anyLinkedAndSynced = anyLinkedAndSynced || (v(k, Row::kLinkAllLfos) > 0.0 && v(k, Row::kLfoTempoSync) > 0.0);
  for (int k = 0; k < 3; ++k)
    if (IControl* knob = m_EditorSide.Oscillators[k].LfoRateKnob)
      knob->SetGrayed(anyLinkedAndSynced || v(k, Row::kLfoTempoSync) > 0.0);
}

void KromVelto::EditorWillRedraw() {
  KromVeltoEditorSide& side = m_EditorSide;
  const int note = side.LastNote.load(std::memory_order_relaxed);
  // A note outside the MIDI range 0-127, such as -1, leaves the text as it was.
  if (!side.NoteFrequencyText || note < 0 || note > 127) return;
  SetText(side.NoteFrequencyText, "%s",
          VoiceManager::NoteFrequencyText(side.LastNoteFrequencyHz.load(std::memory_order_relaxed), note).c_str());
}

// ---- Page switching.

namespace {

// Shows one page's controls, hides the others' and releases the other two page buttons.
void ShowPage(KromVelto& plugin, int page) {
  // The page is stored before the graphics check, so it is recorded even when no window is open.
  KromVeltoEditorSide& side = plugin.EditorSide();
  side.CurrentPage.store(page);
  IGraphics* g = plugin.Graphics();
  if (!g) return;
  // The lists are in page order, so pages 0, 1 and 2 must correspond to synth, scope and about.
  // Every control of the other two lists is hidden.
  const std::vector<int>* lists[] = {&side.SynthPageControls, &side.ScopePageControls, &side.AboutPageControls};
  for (int list = 0; list < 3; ++list)
    for (int index : *lists[list])
      if (IControl* c = g->GetControl(index)) c->SetHidden(list != page);
  IQhTabButton* buttons[] = {side.SynthTabButton, side.ScopeTabButton, side.AboutTabButton};
  for (int b = 0; b < 3; ++b) {
    // The chosen page's own button is left as it is, while the other two are set to 0 and
    // repainted.
    if (b == page || !buttons[b]) continue;
    buttons[b]->SetValue(0.0);
    buttons[b]->MarkChanged(true);
  }
  // Little of the old page stays, so the whole window is painted anew.
  g->SetAllControlsDirty();
}

}  // namespace

void KromVelto::ShowSynthTab() { ShowPage(*this, kSynthPage); }

void KromVelto::ShowScopeTab() {
  ShowPage(*this, kScopePage);
  // The scope starts empty: every point a gap.
  auto lock = Lock();
  ScopePoint gap;
  gap.gap = true;
  m_ScopeRing.Fill(gap);
}

void KromVelto::ShowAboutTab() { ShowPage(*this, kAboutPage); }

// ---- The ring modulator's sync button and the held peaks' reset.

void KromVelto::SyncModulationRate(int unit, double multiplier) {
  if (unit != 0) return;
  constexpr int kRingFrequency = P::kRingModulationFrequency;
  auto lock = Lock();
  // The last note's frequency times the multiplier, capped at 4000 Hz, becomes the normalised
  // value f/4000: 440 Hz times 2 gives 880 Hz, so 0.22. A zero or negative product gives 0.
  const double f = std::min(4000.0, multiplier * m_EditorSide.LastNoteFrequencyHz.load());
  const double n = std::isfinite(f) && f > 0.0 ? f / 4000.0 : 0.0;
  // The program slot, the ring modulator and the host parameter all take the same value, so they
  // agree.
  m_Values.Store(ProgramValues::SlotForIndex(kRingFrequency), n);
  m_RingModulator.SetNormalisedFrequency(n);
  PluginParameter* p = GetParam(kRingFrequency);
  if (p) p->SetNormalized(n);
  // The bound knob and caption follow; the host is not told.
  if (IGraphics* g = GetGUI()) g->SetParameterFromPlug(kRingFrequency, p ? p->GetNormalized() : n);
}

void KromVelto::RequestPeakReset() {
  KromVeltoEditorSide& side = m_EditorSide;
  // While the plug-in is active the reset is left as a pending flag. Otherwise the held peaks are
  // zeroed at once under the lock.
  if (IsActive()) {
    side.PendingPeakReset.store(true);
    return;
  }
  auto lock = Lock();
  m_HeldPeakLeft.store(0.0);
  m_HeldPeakRight.store(0.0);
  if (side.MaxLevelTextControl) side.MaxLevelTextControl->MarkChanged(false);
}

// ---- The plug-in's side of the scope.

void KromVelto::SetScopeFrozen(bool frozen) {
  auto lock = Lock();
  m_EditorSide.ScopeFrozen.store(frozen);
  if (frozen) return;
  // The frozen picture ends in a visible gap once the scope runs again.
  ScopePoint filler;
  filler.gap = true;
  // Twenty points make the gap wide enough to see, because the wave drawer gives each ring point
  // one pixel column.
  for (int i = 0; i < 20; ++i) m_ScopeRing.Store(filler);
}

void KromVelto::ZoomScope(bool zoomIn, double step) {
  KromVeltoEditorSide& side = m_EditorSide;
  // One step is 0.1 s and 10 %. The wheel passes its notch count as the step, so three notches
  // move 0.3 s and 30 %; the right-clicked zoom button passes 4, moving 0.4 s and 40 %.
  const double delta = 0.1 * step;
  const int percent = static_cast<int>(100.0 * delta);
  // Zooming in subtracts from the window but adds to the percent, so the percent grows as the
  // window narrows.
  double window = side.ScopeWindowSeconds.load() + (zoomIn ? -delta : delta);
  side.ZoomPercent += zoomIn ? percent : -percent;
  // The two limits are kept apart: the percent moves on while the window rests at a limit.
  window = std::clamp(window, 0.1, 4.0);
  // At 4.0 s and 400 %, zooming out again gives 4.1 s and 410 %, and both are clamped back to 4.0
  // s and 400 %.
  side.ZoomPercent = std::clamp(side.ZoomPercent, 10, 400);
  side.ScopeWindowSeconds.store(window);
  if (side.ZoomText) {
    char text[32];
    std::snprintf(text, sizeof text, "%d %%", side.ZoomPercent);
    side.ZoomText->SetTextFromPlug(text);
  }
}

// ---- The plug-in's side of the curve editor. The callers hold the plug-in lock: a block, a
// state load, or the editor's paint and menu actions, which take it.

void KromVelto::ApplyCurveEditorToDistortion() {
  // Resamples the edit buffer onto kCurvePoints points by cubic interpolation and writes them into
  // both the display and the audio distortion's current curve. It then republishes the plots and
  // repaints both views. An empty buffer changes nothing.
  KromVeltoEditorSide& side = m_EditorSide;
  if (!side.CurveEditorView) return;
  const std::vector<double>& b = side.CurveEditorView->EditBuffer();
  const int n = static_cast<int>(b.size());
  if (n == 0) return;
  // Neighbour indices outside the buffer clamp to its ends, so the first and last entries repeat
  // at the edges.
  const auto at = [&](int k) { return b[static_cast<std::size_t>(std::clamp(k, 0, n - 1))]; };
  double points[kCurvePoints];
  const double step = 1.0 / n;
  for (int i = 0; i < kCurvePoints; ++i) {
    // t steps by 1/512 and is capped at 1.0. With n = 8 and i = 100, t = 0.1953125, k = 1, step =
    // 0.125 and f = 0.5625, so the point lies between b[1] and b[2], with b[0] and b[3] as the
    // outer neighbours.
    const double t = std::clamp(i * 0.001953125, 0.0, 1.0);
    const int k = std::min(static_cast<int>(std::floor(t * n)), n - 1);
    const double f = std::fmod(t, step) / step;
    const double y = CubicInterpolate(at(k - 1), at(k), at(k + 1), at(k + 2), f);
    // The sign is flipped on the way into the curve, and RefreshCurveEditorFromDistortion flips it
    // back.
    points[i] = -std::clamp(y, -1.0, 1.0);
  }
  for (DistortionStage* stage : {&m_DisplayDistortion, &m_AudioDistortion}) {
    DistortionCurve* curve = stage->DistortionUnit().CurrentCurve();
    if (!curve || !curve->Points()) continue;
    // A curve with fewer than kCurvePoints points takes only its first PointCount values.
    const int count = std::min<int>(curve->PointCount(), kCurvePoints);
    std::copy(points, points + count, curve->Points());
  }
  PublishDistortionDisplays();
  if (side.CurveEditorView) side.CurveEditorView->MarkChanged(true);
  if (side.CurvePreviewView) side.CurvePreviewView->MarkChanged(true);
}

// Copies the display distortion's current curve back into the edit buffer by nearest lower point:
// with n = 8 and m = 1024, entry 3 reads point 384. With no curve or no points the buffer is
// zeroed.
void KromVelto::RefreshCurveEditorFromDistortion() {
  KromVeltoEditorSide& side = m_EditorSide;
  auto lock = Lock();
  if (side.CurveEditorView) {
    std::vector<double>& b = side.CurveEditorView->EditBuffer();
    const int n = static_cast<int>(b.size());
    const DistortionCurve* curve = m_DisplayDistortion.DistortionUnit().CurrentCurve();
    const int m = curve && curve->Points() ? curve->PointCount() : 0;
    for (int i = 0; i < n; ++i) {
      const int point = std::min(static_cast<int>(std::floor(std::clamp(i / static_cast<double>(n), 0.0, 1.0) * m)),
                                 m - 1);
      b[static_cast<std::size_t>(i)] = m > 0 ? -curve->Points()[point] : 0.0;
    }
  }
  PublishDistortionDisplays();
  for (IQhCurve2* view : {side.CurveEditorView, side.CurvePreviewView}) {
    if (!view) continue;
    view->SetFrontSelector(0);
    view->MarkChanged(true);
  }
}

void KromVelto::PublishDistortionDisplays() {
  // The rendered arrays must match the shared buffers' sizes, so a change to either count fails to
  // compile.
  static_assert(Quarnholt::Distortion::kDisplayCurvePoints == KromVeltoEditorSide::kCurveViewPoints);
  static_assert(Quarnholt::Distortion::kDisplaySinePoints == KromVeltoEditorSide::kCurvePreviewPoints);
  double curve[KromVeltoEditorSide::kCurveViewPoints];
  double sine[KromVeltoEditorSide::kCurvePreviewPoints];
  m_DisplayDistortion.DistortionUnit().RenderDisplay(curve, nullptr, sine);
  StoreShared(m_EditorSide.DistortionCurveDisplay, curve, KromVeltoEditorSide::kCurveViewPoints);
  StoreShared(m_EditorSide.DistortionSineDisplay, sine, KromVeltoEditorSide::kCurvePreviewPoints);
}

void KromVelto::PublishShaperDisplays() {
  double curve[KromVeltoEditorSide::kCurveViewPoints];
  double sine[KromVeltoEditorSide::kCurvePreviewPoints];
  m_DisplayDistortion.Shaper().RenderDisplay(curve, nullptr, sine);
  StoreShared(m_EditorSide.ShaperCurveDisplay, curve, KromVeltoEditorSide::kCurveViewPoints);
  StoreShared(m_EditorSide.ShaperSineDisplay, sine, KromVeltoEditorSide::kCurvePreviewPoints);
}

void KromVelto::RequestCurveOperation(unsigned operation) {
  // While the plug-in is active the operation waits in PendingCurveOperation for
  // TakeEditorRequests, and a second request before then replaces the first.
  if (IsActive()) {
    m_EditorSide.PendingCurveOperation.store(static_cast<int>(operation));
    return;
  }
  ApplyCurveOperationNow(operation);
  RefreshCurveEditorFromDistortion();
}

// ---- The block's editor traffic: its requests taken before the voices run, its displays marked
// once the block's data are in.

void KromVelto::TakeEditorRequests() {
  KromVeltoEditorSide& side = m_EditorSide;
  constexpr int kNone = KromVeltoEditorSide::kPendingCurveNone;
  // exchange reads and clears the pending operation in one step, so each stored operation is
  // applied once even if the editor stores another meanwhile.
  const unsigned curveOperation = static_cast<unsigned>(side.PendingCurveOperation.exchange(kNone));
  if (curveOperation != kNone) {
    ApplyCurveOperationNow(curveOperation);
    RefreshCurveEditorFromDistortion();
  }
  // A stroke is applied whether or not the effects run, so none is lost.
  if (side.CurveEditorView && side.CurveEditorView->TakeEdited()) ApplyCurveEditorToDistortion();
  if (side.PlayButton) {
    int mode = IQhPlayButton::kNone;
    // A note above 0 asks for an audition. A note-off is queued first, and kNoteOffThenOn adds a
    // velocity-127 note-on so a sounding note starts again. Both messages use offset 0.
    const int note = side.PlayButton->TakeAuditionNote(&mode);
    if (note > 0) {
      MidiMessage off{0, 0x80, static_cast<std::uint8_t>(note), 0};
      m_MidiReceiver.Queue().Insert(&off);
      if (mode == IQhPlayButton::kNoteOffThenOn) {
        MidiMessage on{0, 0x90, static_cast<std::uint8_t>(note), 127};
        m_MidiReceiver.Queue().Insert(&on);
      }
    }
  }
}

void KromVelto::NotifyEditorDisplays(int page, bool peaksChanged) {
  KromVeltoEditorSide& side = m_EditorSide;
  // The peak text is marked whenever peaks changed, but other displays are marked only for the
  // visible page.
  if (peaksChanged && side.MaxLevelTextControl) side.MaxLevelTextControl->MarkChanged(false);
  if (page == kAboutPage) {
    if (side.LeftEye) side.LeftEye->MarkChanged(false);
    if (side.RightEye) side.RightEye->MarkChanged(false);
  }
  // A frozen scope is not marked, so its picture stays as it was.
  if (page == kScopePage && side.ScopeView && !side.ScopeFrozen.load(std::memory_order_relaxed))
    side.ScopeView->MarkChanged(false);
}

void KromVelto::NotifyHostInfoChanged() {
  if (m_EditorSide.HostInfoTextControl) m_EditorSide.HostInfoTextControl->MarkChanged(false);
}
