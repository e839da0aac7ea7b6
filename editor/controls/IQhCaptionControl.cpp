/*
 * Formats parameter values for caption controls and rewrites the plug-in's editor texts, previews
 * and plots after a parameter has been applied. FormatValue picks a rendering by format code.
 * UpdateVoiceParamDisplay and UpdateEffectParamDisplay map each parameter index to the texts and
 * plots it affects, reading raw values from m_Values and derived values from the display objects,
 * and then move the bound control to the parameter's value. UpdateLfoRateControls grays the LFO
 * rate knobs, and EditorWillRedraw names the last note played.
 */
#include "editor/controls/IQhCaptionControl.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <cstdarg>

#include "base/SharedValue.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhCurve.h"
#include "editor/controls/IQhCurve2.h"
#include "editor/controls/IQhFilterUnitMenu.h"
#include "platform/iplug/IGraphicsWin.h"
#include "platform/iplug/IKnobMultiControl.h"
#include "platform/iplug/SharedText.h"

IQhCaptionControl::IQhCaptionControl(KromVelto* plugin, const IntRect& rect, int paramIdx, const TextStyle& style,
                                     int format, double scale, double offset, const char* unit)
    : ICaptionControl(plugin, rect, paramIdx, style, false), m_Format(format), m_Scale(scale), m_Offset(offset) {
  // A null unit becomes an empty string. A longer unit is cut to fit the buffer.
  std::snprintf(m_Unit, sizeof m_Unit, "%s", unit ? unit : "");
}

void IQhCaptionControl::FormatValue(double x, char* out, std::size_t bytes) const {
  if (!out || bytes == 0) return;
  switch (m_Format) {
    case kDecibels:
      // For example, x = 0.5 shows -6.0dB. Zero or below shows -oodB, because log10 has no value
      // there.
      if (x > 0.0)
        std::snprintf(out, bytes, "%3.1fdB", 20.0 * std::log10(x));
      else
        std::snprintf(out, bytes, "-oodB");
      break;
    case kPercent: std::snprintf(out, bytes, "%3.1f%%", 100.0 * x); break;
    // The range 0..1 maps to -12..12. For example, 0.75 shows 6.000.
    case kPitch: std::snprintf(out, bytes, "%4.3f", 24.0 * x - 12.0); break;
    case kPlusMinusOne: std::snprintf(out, bytes, "%4.3f", 2.0 * x - 1.0); break;
    case kCentred: std::snprintf(out, bytes, "%4.3f", x - 0.5); break;
    case kScaled3: std::snprintf(out, bytes, "%4.3f%s", x * m_Scale + m_Offset, m_Unit); break;
    case kScaled1: std::snprintf(out, bytes, "%4.1f%s", x * m_Scale + m_Offset, m_Unit); break;
    case kSyncMultiplier: {
      static const char* const kSteps[] = {"off", "1/16x", "1/8x", "1/4x", "1/2x", "1.0x",
                                           "2.0x", "4.0x", "8.0x", "16.0x"};
      // This rounds exactly as LfoRules::TempoSync does, so the caption names the step the LFO
      // uses. For example, x = 0.5 gives floor(5.0) = 5, shown as "1.0x". A step outside 0..9 also
      // shows "1.0x".
      const double k = std::floor(9.0 * x + 0.5);
      std::snprintf(out, bytes, "%s", k >= 0.0 && k <= 9.0 ? kSteps[static_cast<int>(k)] : "1.0x");
      break;
    }
    default: FormatCaption(out, bytes); break;
  }
}

bool IQhCaptionControl::Paint(IGraphics* graphics) {
  char text[SharedText::kCapacity];
  FormatValue(ParamValue(), text, sizeof text);
  // The text is stored into the shared text before it is drawn.
  StoreText(text);
  return DrawText(graphics, text);
}

// ---- The texts, previews and plots the plug-in keeps, rewritten right after a parameter has
// been applied, on whatever thread changed it (under the plug-in lock). Texts are formatted into
// fixed buffers and land in the controls' shared texts, which any thread may rewrite.

namespace {

// The attribute lets GCC and Clang check each call's arguments against its format string.
void SetText(ITextControl* control, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text is formatted into a buffer of SharedText::kCapacity bytes, truncating longer text. A
// null control is skipped, so callers can pass controls the editor lacks.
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
  // For example, an amount of 0.1 shows -20.0dB.
  if (amount > 0.0)
    SetText(control, "%3.1fdB", 20.0 * std::log10(amount));
  else
    SetText(control, "-oo dB");
}

void SetEnvelopeTimes(ITextControl* attack, ITextControl* decay, ITextControl* release, const AdsrEnvelope& e) {
  // A zero sample rate is treated as 1, so the division never fails and the times then read in
  // samples.
  const double rate = e.SampleRate() > 0.0 ? e.SampleRate() : 1.0;
  SetText(attack, "%3.3f s", e.AttackSamples() / rate);
  SetText(decay, "%3.3f s", e.DecaySamples() / rate);
  SetText(release, "%3.3f s", e.ReleaseSamples() / rate);
}

}  // namespace

void KromVelto::UpdateVoiceParamDisplay(int index) {
  if (!m_Graphics) return;
  const auto v = [this](int param) { return m_Values[ProgramValues::SlotForIndex(param)]; };
  // The first 63 indices belong to the oscillators, 21 to each. For example, index 44 gives
  // oscillator 2, offset 2.
  const int oscillator = index < 63 ? index / 21 : -1;
  const int offset = index < 63 ? index % 21 : -1;
  if (oscillator >= 0) {
    OscillatorControls& osc = Oscillators[oscillator];
    const int base = oscillator * 21;
    // The preview is rendered from this oscillator's offsets 1 and 2, with the second shifted down
    // by 0.5.
    const auto renderPreview = [&] {
      if (!osc.WaveformPreview) return;
      PublishShared(osc.Preview, [&](double* out) { m_Waveforms.RenderPreview(v(base + 1), v(base + 2) - 0.5, out); });
      Mark(osc.WaveformPreview);
    };
    switch (offset) {
      case 1:
        if (osc.WaveformNumberText && osc.WaveformPreview) {
          // For example, a value of 0.5 gives round(20) + 1 = 21, and 0 shows "01".
          SetText(osc.WaveformNumberText, "%2.2d", static_cast<int>(std::floor(40.0 * v(index) + 0.5)) + 1);
          renderPreview();
        }
        break;
      case 2: renderPreview(); break;
      // For example, 0.25 shows "75.0% / 25.0%".
      case 8: SetText(osc.FilterBalanceText, "%3.1f%% / %3.1f%%", 100.0 * (1.0 - v(index)), 100.0 * v(index)); break;
      case 11: Mark(osc.LeftFilterTypeMenu); break;
      case 12: Mark(osc.RightFilterTypeMenu); break;
      case 14:
      // Offsets 14 and 15 both re-gray the rate knobs, since graying depends on every LFO's link
      // and sync values.
      case 15: UpdateLfoRateControls(); break;
      default: break;
    }
  } else {
    const auto volume = [&] {
      SetEnvelopeTimes(VolumeAttackText, VolumeDecayText, VolumeReleaseText, m_VolumeDisplayEnvelope);
      SetAmountText(VolumeAmountText, v(69));
      PublishShared(VolumeEnvelopePlot, [&](double* out) { m_VolumeDisplayEnvelope.RenderDisplay(out, v(69)); });
      Mark(VolumeEnvelopePreview);
    };
    const auto filter = [&] {
      SetEnvelopeTimes(FilterEnvelopeAttackText, FilterEnvelopeDecayText, FilterEnvelopeReleaseText,
                       m_FilterDisplayEnvelope);
      SetAmountText(FilterEnvelopeAmountText, v(76));
      PublishShared(FilterEnvelopePlot, [&](double* out) { m_FilterDisplayEnvelope.RenderDisplay(out, v(76)); });
      Mark(FilterEnvelopePreview);
    };
    switch (index) {
      // These indices redraw the volume times, amount and plot. Index 68 below changes only its
      // own text.
      case 63: case 64: case 65: case 66: case 67: case 69: volume(); break;
      case 68: SetText(VolumeVelocityText, "%3.3f", v(68)); break;
      case 70: case 71: case 72: case 73: case 74: case 76: filter(); break;
      case 75: SetText(FilterEnvelopeVelocityText, "%3.3f", v(75)); break;
      // Index 79 re-renders both envelope plots without touching any text.
      case 79:
        PublishShared(VolumeEnvelopePlot, [&](double* out) { m_VolumeDisplayEnvelope.RenderDisplay(out, v(69)); });
        PublishShared(FilterEnvelopePlot, [&](double* out) { m_FilterDisplayEnvelope.RenderDisplay(out, v(76)); });
        Mark(VolumeEnvelopePreview);
        Mark(FilterEnvelopePreview);
        break;
      // The text shows the derived semitone count, not the parameter value.
      case 87: SetText(BendRangeText, "+/- %1.0f", m_PitchBendRangeSemitones); break;
      case 88: case 89: case 90: case 91: case 92:
        PublishShared(PitchEnvelopeDisplay, [&](double* out) { m_PitchEnvelope.RenderDisplay(out); });
        Mark(PitchEnvelopePreview);
        break;
      // The count is read back from voice 0. Every voice receives the same setting in
      // ApplyVoiceParam.
      case 93: SetText(UnisonText, "%d", static_cast<int>(m_Voices.Voice(0).UnisonCopies())); break;
      default: break;
    }
  }
  // The bound control is moved to the parameter's value unless m_ControlsFollowLater is set.
  if (const PluginParameter* p = GetParam(index); p && !m_ControlsFollowLater)
    m_Graphics->ShowParamValue(index, p->Value());
}

void KromVelto::UpdateEffectParamDisplay(int index) {
  if (!m_Graphics) return;
  const auto v = [this](int param) { return m_Values[ProgramValues::SlotForIndex(param)]; };
  Quarnholt::Distortion& distortion = m_DisplayDistortion.DistortionUnit();
  // Front selector 0 brings the distortion curve forward in both views; renderShaper uses 1 for
  // the shaper.
  const auto renderDistortion = [&] {
    PublishDistortionDisplays();
    for (IQhCurve2* view : {CurveEditorView, CurvePreviewView})
      if (view) {
        view->SetFrontSelector(0);
        view->MarkChanged(true);
      }
  };
  const auto renderShaper = [&] {
    PublishShaperDisplays();
    for (IQhCurve2* view : {CurveEditorView, CurvePreviewView})
      if (view) {
        view->SetFrontSelector(1);
        view->MarkChanged(true);
      }
  };
  // Indices 102 to 104 change nothing unless all three of these controls exist.
  const bool curveViews = InterpolationText && CurveEditorView && CurvePreviewView;
  switch (index) {
    case 96: SetText(EqBassText, "%3.1fdB", m_Equalizer.BassGainDb()); break;
    case 97: SetText(EqMidText, "%3.1fdB", m_Equalizer.MidGainDb()); break;
    case 98: SetText(EqHighText, "%3.1fdB", m_Equalizer.TrebleGainDb()); break;
    case 99:
      // For example, 0.75 shows "50.0% HP" and 0.25 shows "50.0% LP".
      if (m_MainSweep.Value() >= 0.5)
        SetText(SweepText, "%1.1f%% HP", (v(99) - 0.5) * 200.0);
      else
        SetText(SweepText, "%1.1f%% LP", (1.0 - 2.0 * v(99)) * 100.0);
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
        // With no curve the mode is 5, which lies outside the names and so shows the unknown text.
        const std::uint32_t mode = curve ? curve->InterpolationMode() : 5;
        SetText(InterpolationText, "%s", mode < 5 ? kNames[mode] : "[unknown interpolation]");
        renderDistortion();
      }
      break;
    case 105: case 106: case 109: renderShaper(); break;
    case 107:
    case 108: {
      static const char* const kWaveforms[] = {"Sine", "Triangle", "Pulse"};
      static const char* const kModes[] = {"Shaper", "Sat.Shaper", "Boost Shaper", "Boost+Sat.Shaper"};
      // Both 107 and 108 rewrite the mode text, but only 107 rewrites the waveform text. A choice
      // out of range shows the first name.
      const int waveform = m_DisplayDistortion.Shaper().WaveformChoice();
      const int mode = m_DisplayDistortion.Shaper().ModeChoice();
      if (index == 107) SetText(ShaperWaveformText, "%s", waveform >= 0 && waveform < 3 ? kWaveforms[waveform] : "Sine");
      SetText(ShaperModeText, "%s", mode >= 0 && mode < 4 ? kModes[mode] : "Shaper");
      renderShaper();
      break;
    }
    case 110: SetText(BitText, "%2.1fbit", m_DisplayDistortion.Bits()); break;
    case 111: {
      const int rate = static_cast<int>(distortion.SampleRate());
      const std::uint32_t hold = distortion.HoldPeriod();
      SetText(RateText, "%dHz",
              hold != 0 && distortion.ReductionFactor() != 1.0 ? rate / static_cast<int>(hold) : rate);
      break;
    }
    case 112:
      // The sign of the stored value decides between -oodB and a level; the level itself comes
      // from the distortion's gate threshold.
      if (v(112) > 0.0)
        SetText(GateText, "%3.1fdB", 20.0 * std::log10(distortion.GateThreshold()));
      else
        SetText(GateText, "-oodB");
      break;
    case 115: SetText(FilterUnitBalanceText, "%3.1f%% / %3.1f%%", 100.0 * (1.0 - v(115)), 100.0 * v(115)); break;
    case 116: SetText(CutoffText, "%.1lfHz", m_MainFilter.Filter1CutoffHz()); break;
    case 118: Mark(Filter1TypeMenu); break;
    case 119: Mark(Filter2TypeMenu); break;
    case 120: {
      const int speed = m_MainFilter.GetTransitionSpeed();
      // Speed 0 shows Slow, 1 shows Medium, and any other value shows Fast.
      SetText(TransitionText, "%s", speed == 0 ? "Slow" : (speed == 1 ? "Medium" : "Fast"));
      break;
    }
    case 124: {
      static const char* const kForms[] = {"Sine", "Pulse", "Saw", "Sine2", "Sine3"};
      const int form = m_RingModulator.Waveform();
      // Form values outside 1..4 show "Sine".
      SetText(RingWaveformText, "%s", form >= 1 && form <= 4 ? kForms[form] : "Sine");
      break;
    }
    // Index 133 requests a peak reset instead of writing any text.
    case 133: RequestPeakReset(); break;
    default: break;
  }
  if (const PluginParameter* p = GetParam(index); p && !m_ControlsFollowLater)
    m_Graphics->ShowParamValue(index, p->Value());
}

void KromVelto::UpdateLfoRateControls() {
  constexpr int kLink[] = {14, 35, 56};
  constexpr int kSync[] = {15, 36, 57};
  const auto v = [this](int param) { return m_Values[ProgramValues::SlotForIndex(param)]; };
  bool anyLinkedAndSynced = false;
  // When any LFO is both linked and synced, its tempo rate is copied to the other LFOs, so every
  // rate knob is grayed. Otherwise only the synced LFOs' knobs are grayed.
  for (int k = 0; k < 3; ++k) anyLinkedAndSynced = anyLinkedAndSynced || (v(kLink[k]) > 0.0 && v(kSync[k]) > 0.0);
  for (int k = 0; k < 3; ++k)
    if (IControl* knob = Oscillators[k].LfoRateKnob)
      knob->SetGrayed(anyLinkedAndSynced || v(kSync[k]) > 0.0);
}

void KromVelto::EditorWillRedraw() {
  const int note = LastNote.load(std::memory_order_relaxed);
  // A note outside 0..127 leaves the text as it was, so the names table is never indexed out of
  // range.
  if (!NoteFrequencyText || note < 0 || note > 127) return;
  static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  // The name comes from note % 12 and the number from note / 12. For example, note 69 gives "A5".
  SetText(NoteFrequencyText, "%4.2fHz [%s%d]", LastNoteFrequencyHz.load(std::memory_order_relaxed), kNames[note % 12],
          note / 12);
}
