// The plug-in's editor side: everything KromVelto keeps for its editor, in one member
// (KromVelto::EditorSide()). The section builders fill the control pointers, the display arrays
// and the page lists; the editor leaves requests here for the next block and reads what the
// audio thread left. KromVelto's operations that reach an editor control (the captions after a
// parameter change, page switching, the scope, the curve editor, the requests a block takes at
// its start and the displays it marks at its end) are in the source, so the plug-in's signal
// chain names no control type.
#pragma once

#include <atomic>
#include <vector>

#include "platform/draw/DrawTypes.h"

class IGraphicsWin;
class IKnobMultiControl;
class ITextControl;
class IQhCurve;
class IQhCurve2;
class IQhFilterUnitMenu;
class IQhFreezeButton;
class IQhHostInfoText;
class IQhMaxLevelText;
class IQhPlayButton;
class IQhTabButton;
class IQhVuEyeDrawer;
class IQhWaveDrawer;
class IZoomTextControl;

struct KromVeltoEditorSide {
  enum Page : int { kSynthPage = 0, kScopePage = 1, kAboutPage = 2 };
  static constexpr int kPendingCurveNone = 15;

  // ---- Requests left by the editor for the next block.
  std::atomic<int> CurrentPage{kSynthPage};
  std::atomic<bool> PendingPeakReset{false};
  std::atomic<int> PendingCurveOperation{kPendingCurveNone};
  std::atomic<bool> ScopeFrozen{false};
  std::atomic<double> ScopeWindowSeconds{1.0};

  // ---- Left by the audio thread for the editor.
  std::atomic<double> LastNoteFrequencyHz{0.0};
  std::atomic<int> LastNote{-1};

  // The editor; null until it is made. The framework owns and deletes it once attached.
  IGraphicsWin* Graphics = nullptr;
  int ZoomPercent = 100;  // the scope zoom as its text shows it

  // ---- Controls the sections keep, owned by the editor (null until built), and the arrays
  // their previews draw.
  static constexpr int kOscillatorPreviewPoints = 105;
  static constexpr int kEnvelopePlotPoints = 116;
  static constexpr int kPitchEnvelopeDisplayPoints = 198;
  static constexpr int kCurveViewPoints = 128;
  static constexpr int kCurvePreviewPoints = 120;
  struct OscillatorControls {
    ITextControl* WaveformNumberText = nullptr;
    IQhCurve* WaveformPreview = nullptr;
    ITextControl* FilterBalanceText = nullptr;
    IKnobMultiControl* LfoRateKnob = nullptr;
    IQhFilterUnitMenu* LeftFilterTypeMenu = nullptr;
    IQhFilterUnitMenu* RightFilterTypeMenu = nullptr;
    double Preview[kOscillatorPreviewPoints] = {};
  };
  OscillatorControls Oscillators[3];

  IQhCurve* PitchEnvelopePreview = nullptr;
  double PitchEnvelopeDisplay[kPitchEnvelopeDisplayPoints] = {};

  IQhCurve* VolumeEnvelopePreview = nullptr;
  IQhCurve* FilterEnvelopePreview = nullptr;
  double VolumeEnvelopePlot[kEnvelopePlotPoints] = {};
  double FilterEnvelopePlot[kEnvelopePlotPoints] = {};
  ITextControl* VolumeAttackText = nullptr;
  ITextControl* VolumeDecayText = nullptr;
  ITextControl* VolumeReleaseText = nullptr;
  ITextControl* VolumeVelocityText = nullptr;
  ITextControl* VolumeAmountText = nullptr;
  ITextControl* FilterEnvelopeAttackText = nullptr;
  ITextControl* FilterEnvelopeDecayText = nullptr;
  ITextControl* FilterEnvelopeReleaseText = nullptr;
  ITextControl* FilterEnvelopeVelocityText = nullptr;
  ITextControl* FilterEnvelopeAmountText = nullptr;

  ITextControl* UnisonText = nullptr;
  ITextControl* NoteFrequencyText = nullptr;
  ITextControl* BendRangeText = nullptr;

  ITextControl* CutoffText = nullptr;
  ITextControl* TransitionText = nullptr;
  ITextControl* FilterUnitBalanceText = nullptr;
  ITextControl* RingWaveformText = nullptr;
  IQhFilterUnitMenu* Filter1TypeMenu = nullptr;
  IQhFilterUnitMenu* Filter2TypeMenu = nullptr;

  IQhCurve2* CurveEditorView = nullptr;
  IQhCurve2* CurvePreviewView = nullptr;
  ITextControl* InterpolationText = nullptr;
  ITextControl* ShaperWaveformText = nullptr;
  ITextControl* ShaperModeText = nullptr;
  ITextControl* BitText = nullptr;
  ITextControl* RateText = nullptr;
  ITextControl* GateText = nullptr;
  double DistortionCurveDisplay[kCurveViewPoints] = {};
  double DistortionSineDisplay[kCurvePreviewPoints] = {};
  double ShaperCurveDisplay[kCurveViewPoints] = {};
  double ShaperSineDisplay[kCurvePreviewPoints] = {};

  ITextControl* EqBassText = nullptr;
  ITextControl* EqMidText = nullptr;
  ITextControl* EqHighText = nullptr;
  ITextControl* SweepText = nullptr;

  IQhPlayButton* PlayButton = nullptr;
  IQhHostInfoText* HostInfoTextControl = nullptr;
  IQhMaxLevelText* MaxLevelTextControl = nullptr;

  IQhVuEyeDrawer* LeftEye = nullptr;
  IQhVuEyeDrawer* RightEye = nullptr;
  IQhWaveDrawer* ScopeView = nullptr;
  IQhFreezeButton* FreezeButton = nullptr;
  IZoomTextControl* ZoomText = nullptr;

  std::vector<int> SynthPageControls;  // editor-control indices, in the order added
  std::vector<int> ScopePageControls;
  std::vector<int> AboutPageControls;
  IQhTabButton* AboutTabButton = nullptr;
  IQhTabButton* ScopeTabButton = nullptr;
  IQhTabButton* SynthTabButton = nullptr;

  TextStyle ZoomTextStyle;
  TextStyle LabelTextStyle;
  TextStyle LeftLabelTextStyle;
  TextStyle RightLabelTextStyle;
  TextStyle Osc1MenuTextStyle;
  TextStyle Osc2MenuTextStyle;
  TextStyle Osc3MenuTextStyle;
  TextStyle Osc1NumberTextStyle;
  TextStyle Osc2NumberTextStyle;
  TextStyle Osc3NumberTextStyle;
  TextStyle HostInfoTextStyle;
  TextStyle MaxLevelTextStyle;
  TextStyle NoteModeMenuTextStyle;
  TextStyle LfoMenuTextStyle;
};
