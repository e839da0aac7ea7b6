#include "editor/controls/KromVeltoEditorSide.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/KromVelto.h"
#include "core/SharedValue.h"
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

// ---- The texts, previews and plots the plug-in keeps, rewritten right after a parameter has
// been applied, on whatever thread changed it (under the plug-in lock). Texts are formatted into
// fixed buffers and land in the controls' shared texts, which any thread may rewrite.

namespace {

void SetText(ITextControl* control, const char* format, ...) __attribute__((format(printf, 2, 3)));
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
  if (amount > 0.0)
    SetText(control, "%3.1fdB", 20.0 * std::log10(amount));
  else
    SetText(control, "-oo dB");
}

void SetEnvelopeTimes(ITextControl* attack, ITextControl* decay, ITextControl* release, const AdsrEnvelope& e) {
  const double rate = e.SampleRate() > 0.0 ? e.SampleRate() : 1.0;
  SetText(attack, "%3.3f s", e.AttackSamples() / rate);
  SetText(decay, "%3.3f s", e.DecaySamples() / rate);
  SetText(release, "%3.3f s", e.ReleaseSamples() / rate);
}

}  // namespace

void KromVelto::UpdateVoiceParamDisplay(int index) {
  KromVeltoEditorSide& side = m_EditorSide;
  if (!side.Graphics) return;
  const auto v = [this](int param) { return m_Values[ProgramValues::SlotForIndex(param)]; };
  const int oscillator = index < 63 ? index / 21 : -1;
  const int offset = index < 63 ? index % 21 : -1;
  if (oscillator >= 0) {
    KromVeltoEditorSide::OscillatorControls& osc = side.Oscillators[oscillator];
    const int base = oscillator * 21;
    const auto renderPreview = [&] {
      if (!osc.WaveformPreview) return;
      PublishShared(osc.Preview, [&](double* out) { m_Waveforms.RenderPreview(v(base + 1), v(base + 2) - 0.5, out); });
      Mark(osc.WaveformPreview);
    };
    switch (offset) {
      case 1:
        if (osc.WaveformNumberText && osc.WaveformPreview) {
          SetText(osc.WaveformNumberText, "%2.2d", static_cast<int>(std::floor(40.0 * v(index) + 0.5)) + 1);
          renderPreview();
        }
        break;
      case 2: renderPreview(); break;
      case 8: SetText(osc.FilterBalanceText, "%3.1f%% / %3.1f%%", 100.0 * (1.0 - v(index)), 100.0 * v(index)); break;
      case 11: Mark(osc.LeftFilterTypeMenu); break;
      case 12: Mark(osc.RightFilterTypeMenu); break;
      case 14:
      case 15: UpdateLfoRateControls(); break;
      default: break;
    }
  } else {
    const auto volume = [&] {
      SetEnvelopeTimes(side.VolumeAttackText, side.VolumeDecayText, side.VolumeReleaseText, m_VolumeDisplayEnvelope);
      SetAmountText(side.VolumeAmountText, v(69));
      PublishShared(side.VolumeEnvelopePlot, [&](double* out) { m_VolumeDisplayEnvelope.RenderDisplay(out, v(69)); });
      Mark(side.VolumeEnvelopePreview);
    };
    const auto filter = [&] {
      SetEnvelopeTimes(side.FilterEnvelopeAttackText, side.FilterEnvelopeDecayText, side.FilterEnvelopeReleaseText,
                       m_FilterDisplayEnvelope);
      SetAmountText(side.FilterEnvelopeAmountText, v(76));
      PublishShared(side.FilterEnvelopePlot, [&](double* out) { m_FilterDisplayEnvelope.RenderDisplay(out, v(76)); });
      Mark(side.FilterEnvelopePreview);
    };
    switch (index) {
      case 63: case 64: case 65: case 66: case 67: case 69: volume(); break;
      case 68: SetText(side.VolumeVelocityText, "%3.3f", v(68)); break;
      case 70: case 71: case 72: case 73: case 74: case 76: filter(); break;
      case 75: SetText(side.FilterEnvelopeVelocityText, "%3.3f", v(75)); break;
      case 79:
        PublishShared(side.VolumeEnvelopePlot, [&](double* out) { m_VolumeDisplayEnvelope.RenderDisplay(out, v(69)); });
        PublishShared(side.FilterEnvelopePlot, [&](double* out) { m_FilterDisplayEnvelope.RenderDisplay(out, v(76)); });
        Mark(side.VolumeEnvelopePreview);
        Mark(side.FilterEnvelopePreview);
        break;
      case 87: SetText(side.BendRangeText, "+/- %1.0f", m_PitchBendRangeSemitones); break;
      case 88: case 89: case 90: case 91: case 92:
        PublishShared(side.PitchEnvelopeDisplay, [&](double* out) { m_PitchEnvelope.RenderDisplay(out); });
        Mark(side.PitchEnvelopePreview);
        break;
      case 93: SetText(side.UnisonText, "%d", static_cast<int>(m_Voices.Voice(0).UnisonCopies())); break;
      default: break;
    }
  }
  if (const PluginParameter* p = GetParam(index); p && !m_ControlsFollowLater)
    side.Graphics->ShowParamValue(index, p->Value());
}

void KromVelto::UpdateEffectParamDisplay(int index) {
  KromVeltoEditorSide& side = m_EditorSide;
  if (!side.Graphics) return;
  const auto v = [this](int param) { return m_Values[ProgramValues::SlotForIndex(param)]; };
  Quarnholt::Distortion& distortion = m_DisplayDistortion.DistortionUnit();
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
  const bool curveViews = side.InterpolationText && side.CurveEditorView && side.CurvePreviewView;
  switch (index) {
    case 96: SetText(side.EqBassText, "%3.1fdB", m_Equalizer.BassGainDb()); break;
    case 97: SetText(side.EqMidText, "%3.1fdB", m_Equalizer.MidGainDb()); break;
    case 98: SetText(side.EqHighText, "%3.1fdB", m_Equalizer.TrebleGainDb()); break;
    case 99:
      if (m_MainSweep.Value() >= 0.5)
        SetText(side.SweepText, "%1.1f%% HP", (v(99) - 0.5) * 200.0);
      else
        SetText(side.SweepText, "%1.1f%% LP", (1.0 - 2.0 * v(99)) * 100.0);
      break;
    case 101: renderDistortion(); break;
    case 102:
      if (curveViews) RefreshCurveEditorFromDistortion();
      break;
    case 103:
    case 104:
      if (curveViews) {
        static const char* const kNames[] = {"[no interpolation]", "[linear interpolation]", "[cosine interpolation]",
                                             "[cubic interpolation]", "[hermite interpolation]"};
        const DistortionCurve* curve = distortion.CurrentCurve();
        const std::uint32_t mode = curve ? curve->InterpolationMode() : 5;
        SetText(side.InterpolationText, "%s", mode < 5 ? kNames[mode] : "[unknown interpolation]");
        renderDistortion();
      }
      break;
    case 105: case 106: case 109: renderShaper(); break;
    case 107:
    case 108: {
      static const char* const kWaveforms[] = {"Sine", "Triangle", "Pulse"};
      static const char* const kModes[] = {"Shaper", "Sat.Shaper", "Boost Shaper", "Boost+Sat.Shaper"};
      const int waveform = m_DisplayDistortion.Shaper().WaveformChoice();
      const int mode = m_DisplayDistortion.Shaper().ModeChoice();
      if (index == 107)
        SetText(side.ShaperWaveformText, "%s", waveform >= 0 && waveform < 3 ? kWaveforms[waveform] : "Sine");
      SetText(side.ShaperModeText, "%s", mode >= 0 && mode < 4 ? kModes[mode] : "Shaper");
      renderShaper();
      break;
    }
    case 110: SetText(side.BitText, "%2.1fbit", m_DisplayDistortion.Bits()); break;
    case 111: {
      const int rate = static_cast<int>(distortion.SampleRate());
      const std::uint32_t hold = distortion.HoldPeriod();
      SetText(side.RateText, "%dHz",
              hold != 0 && distortion.ReductionFactor() != 1.0 ? rate / static_cast<int>(hold) : rate);
      break;
    }
    case 112:
      if (v(112) > 0.0)
        SetText(side.GateText, "%3.1fdB", 20.0 * std::log10(distortion.GateThreshold()));
      else
        SetText(side.GateText, "-oodB");
      break;
    case 115: SetText(side.FilterUnitBalanceText, "%3.1f%% / %3.1f%%", 100.0 * (1.0 - v(115)), 100.0 * v(115)); break;
    case 116: SetText(side.CutoffText, "%.1lfHz", m_MainFilter.Filter1CutoffHz()); break;
    case 118: Mark(side.Filter1TypeMenu); break;
    case 119: Mark(side.Filter2TypeMenu); break;
    case 120: {
      const int speed = m_MainFilter.GetTransitionSpeed();
      SetText(side.TransitionText, "%s", speed == 0 ? "Slow" : (speed == 1 ? "Medium" : "Fast"));
      break;
    }
    case 124: {
      static const char* const kForms[] = {"Sine", "Pulse", "Saw", "Sine2", "Sine3"};
      const int form = m_RingModulator.Waveform();
      SetText(side.RingWaveformText, "%s", form >= 1 && form <= 4 ? kForms[form] : "Sine");
      break;
    }
    case 133: RequestPeakReset(); break;
    default: break;
  }
  if (const PluginParameter* p = GetParam(index); p && !m_ControlsFollowLater)
    side.Graphics->ShowParamValue(index, p->Value());
}

void KromVelto::UpdateLfoRateControls() {
  constexpr int kLink[] = {14, 35, 56};
  constexpr int kSync[] = {15, 36, 57};
  const auto v = [this](int param) { return m_Values[ProgramValues::SlotForIndex(param)]; };
  bool anyLinkedAndSynced = false;
  for (int k = 0; k < 3; ++k) anyLinkedAndSynced = anyLinkedAndSynced || (v(kLink[k]) > 0.0 && v(kSync[k]) > 0.0);
  for (int k = 0; k < 3; ++k)
    if (IControl* knob = m_EditorSide.Oscillators[k].LfoRateKnob)
      knob->SetGrayed(anyLinkedAndSynced || v(kSync[k]) > 0.0);
}

void KromVelto::EditorWillRedraw() {
  KromVeltoEditorSide& side = m_EditorSide;
  const int note = side.LastNote.load(std::memory_order_relaxed);
  if (!side.NoteFrequencyText || note < 0 || note > 127) return;
  static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  SetText(side.NoteFrequencyText, "%4.2fHz [%s%d]", side.LastNoteFrequencyHz.load(std::memory_order_relaxed),
          kNames[note % 12], note / 12);
}

// ---- Page switching.

namespace {

// Shows one page's controls, hides the others' and releases the other two page buttons.
void ShowPage(KromVelto& plugin, int page) {
  KromVeltoEditorSide& side = plugin.EditorSide();
  side.CurrentPage.store(page);
  IGraphics* g = plugin.Graphics();
  if (!g) return;
  const std::vector<int>* lists[] = {&side.SynthPageControls, &side.ScopePageControls, &side.AboutPageControls};
  for (int list = 0; list < 3; ++list)
    for (int index : *lists[list])
      if (IControl* c = g->GetControl(index)) c->SetHidden(list != page);
  IQhTabButton* buttons[] = {side.SynthTabButton, side.ScopeTabButton, side.AboutTabButton};
  for (int b = 0; b < 3; ++b) {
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
  constexpr int kRingFrequency = 123;
  auto lock = Lock();
  const double f = std::min(4000.0, multiplier * m_EditorSide.LastNoteFrequencyHz.load());
  const double n = std::isfinite(f) && f > 0.0 ? f / 4000.0 : 0.0;
  m_Values.Store(ProgramValues::SlotForIndex(kRingFrequency), n);
  m_RingModulator.SetNormalisedFrequency(n);
  PluginParameter* p = GetParam(kRingFrequency);
  if (p) p->SetNormalized(n);
  // The bound knob and caption follow; the host is not told.
  if (IGraphics* g = GetGUI()) g->SetParameterFromPlug(kRingFrequency, p ? p->GetNormalized() : n);
}

void KromVelto::RequestPeakReset() {
  KromVeltoEditorSide& side = m_EditorSide;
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
  for (int i = 0; i < 20; ++i) m_ScopeRing.Store(filler);
}

void KromVelto::ZoomScope(bool zoomIn, double step) {
  KromVeltoEditorSide& side = m_EditorSide;
  const double delta = 0.1 * step;
  const int percent = static_cast<int>(100.0 * delta);
  double window = side.ScopeWindowSeconds.load() + (zoomIn ? -delta : delta);
  side.ZoomPercent += zoomIn ? percent : -percent;
  // The two limits are kept apart: the percent moves on while the window rests at a limit.
  window = std::clamp(window, 0.1, 4.0);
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
  KromVeltoEditorSide& side = m_EditorSide;
  if (!side.CurveEditorView) return;
  const std::vector<double>& b = side.CurveEditorView->EditBuffer();
  const int n = static_cast<int>(b.size());
  if (n == 0) return;
  const auto at = [&](int k) { return b[static_cast<std::size_t>(std::clamp(k, 0, n - 1))]; };
  double points[kCurvePoints];
  const double step = 1.0 / n;
  for (int i = 0; i < kCurvePoints; ++i) {
    const double t = std::clamp(i * 0.001953125, 0.0, 1.0);
    const int k = std::min(static_cast<int>(std::floor(t * n)), n - 1);
    const double f = std::fmod(t, step) / step;
    const double y = CubicInterpolate(at(k - 1), at(k), at(k + 1), at(k + 2), f);
    points[i] = -std::clamp(y, -1.0, 1.0);
  }
  for (DistortionStage* stage : {&m_DisplayDistortion, &m_AudioDistortion}) {
    DistortionCurve* curve = stage->DistortionUnit().CurrentCurve();
    if (!curve || !curve->Points()) continue;
    const int count = std::min<int>(curve->PointCount(), kCurvePoints);
    std::copy(points, points + count, curve->Points());
  }
  PublishDistortionDisplays();
  if (side.CurveEditorView) side.CurveEditorView->MarkChanged(true);
  if (side.CurvePreviewView) side.CurvePreviewView->MarkChanged(true);
}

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
  const unsigned curveOperation = static_cast<unsigned>(side.PendingCurveOperation.exchange(kNone));
  if (curveOperation != kNone) {
    ApplyCurveOperationNow(curveOperation);
    RefreshCurveEditorFromDistortion();
  }
  // A stroke is applied whether or not the effects run, so none is lost.
  if (side.CurveEditorView && side.CurveEditorView->TakeEdited()) ApplyCurveEditorToDistortion();
  if (side.PlayButton) {
    int mode = IQhPlayButton::kNone;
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
  if (peaksChanged && side.MaxLevelTextControl) side.MaxLevelTextControl->MarkChanged(false);
  if (page == kAboutPage) {
    if (side.LeftEye) side.LeftEye->MarkChanged(false);
    if (side.RightEye) side.RightEye->MarkChanged(false);
  }
  if (page == kScopePage && side.ScopeView && !side.ScopeFrozen.load(std::memory_order_relaxed))
    side.ScopeView->MarkChanged(false);
}

void KromVelto::NotifyHostInfoChanged() {
  if (m_EditorSide.HostInfoTextControl) m_EditorSide.HostInfoTextControl->MarkChanged(false);
}
