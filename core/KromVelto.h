// The plug-in object: owns the engine, applies parameter changes, runs every block and keeps the
// state chunk.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/FrameBuffer.h"
#include "base/ParameterIds.h"
#include "base/ProgramValues.h"
#include "base/StereoBuffer.h"
#include "core/ScopeRing.h"
#include "effects/DistortionDataProvider.h"
#include "effects/DistortionStage.h"
#include "effects/DumpExpand.h"
#include "effects/Equalizer.h"
#include "effects/FilterUnit.h"
#include "effects/EnvFollower.h"
#include "effects/Phaser.h"
#include "effects/RingModulator.h"
#include "effects/Saturator.h"
#include "effects/TempoDelay.h"
#include "editor/controls/KromVeltoEditorSide.h"
#include "platform/dsp/OnePole.h"
#include "platform/iplug/IPlugVST.h"
#include "voice/AdsrEnvelope.h"
#include "voice/MidiReceiver.h"
#include "voice/PitchEnvelope.h"
#include "voice/VoiceManager.h"
#include "voice/WaveformProvider.h"

class KromVelto : public IPlugVST {
 public:
  static constexpr int kParameterCount = ParameterIndex::kCount;
  static constexpr int kProgramCount = 128;
  static constexpr std::int32_t kStateCount = 672;  // doubles in a state: 512 curve + 160
  static constexpr int kCurvePoints = 512;
  static constexpr int kStateBodyBytes = 4 + 8 * kStateCount;  // 5,380
  static constexpr double kClipLevel = 3.1622777;
  static constexpr double kLimitedClipLevel = 0.98777;

  explicit KromVelto(vst::HostCallback host);
  ~KromVelto() override;

  void ResetEngine() override;
  void HandleParamChange(int index) override;
  void ProcessBlock(double** inputs, double** outputs, int frames) override;
  void SetActive(bool active) override;
  void ReceiveMidiMessage(MidiMessage* message) override;
  void BeginHostBlock(int frames) override;
  bool SaveStateChunk(StateChunk* chunk) override;
  int LoadStateChunk(const StateChunk* chunk, int position) override;
  int CheckStateChunk(const StateChunk& chunk, int position) const override;
  bool PrepareStoredState(const StateChunk& chunk, int position, StateLoadContext& context,
                          StateChunk* out) const override;
  void ParamsStored() override;

  // Parameter application and the host-tempo dependents (core/ParameterApplication.cpp).
  void ApplyVoiceParam(int index, double value);
  void ApplyEffectParam(int index, double value);
  void RefreshTempoDependents();
  void ResetScopeBuffer();

  // ---- The editor side (editor/controls/KromVeltoEditorSide.cpp): what the instrument's own
  // controls ask of the engine, and the texts and pictures that follow every parameter change.
  // The controls, display arrays and page lists kept for the editor, the requests it leaves for
  // the next block and what the audio thread leaves for it.
  KromVeltoEditorSide& EditorSide() { return m_EditorSide; }
  const KromVeltoEditorSide& EditorSide() const { return m_EditorSide; }
  // The curve editor's buffer into the current curve of both distortions, then the displays.
  void ApplyCurveEditorToDistortion();
  // The display distortion's current curve into the curve editor's buffer, then the displays.
  void RefreshCurveEditorFromDistortion();
  // The display distortion's curve and sine, and its shaper's, into the display arrays, which
  // the editor paints without the lock.
  void PublishDistortionDisplays();
  void PublishShaperDisplays();
  // A curve operation from the editor: applied at once while the plug-in is inactive, else left
  // for the next block (a later request replaces an earlier one).
  void RequestCurveOperation(unsigned operation);
  // Both held peaks back to 0: at once while inactive, else by the next block.
  void RequestPeakReset();
  void SetScopeFrozen(bool frozen);
  void ZoomScope(bool zoomIn, double step);
  int ZoomPercent() const { return m_EditorSide.ZoomPercent; }
  void UpdateVoiceParamDisplay(int index);
  void UpdateEffectParamDisplay(int index);
  void UpdateLfoRateControls();
  // The last note's frequency and name into the note frequency text, from what the audio
  // thread left.
  void EditorWillRedraw() override;
  // Tunes the ring modulator to multiplier times the last note's frequency, past the host.
  void SyncModulationRate(int unit, double multiplier);
  // Shows one page's controls and hides the others'.
  void ShowSynthTab();
  void ShowScopeTab();
  void ShowAboutTab();

  // ---- Read by the editor and by tests.
  const ProgramValues& CurrentValues() const { return m_Values; }
  const ScopeRing& Scope() const { return m_ScopeRing; }
  double HeldPeakLeft() const { return m_HeldPeakLeft.load(std::memory_order_relaxed); }
  double HeldPeakRight() const { return m_HeldPeakRight.load(std::memory_order_relaxed); }
  bool IsActive() const { return m_Active.load(); }
  double LastHostTempo() const { return m_LastHostTempo.load(std::memory_order_relaxed); }
  const MidiReceiver& Receiver() const { return m_MidiReceiver; }
  const VoiceManager& Voices() const { return m_Voices; }
  const Quarnholt::WaveformProvider& Waveforms() const { return m_Waveforms; }
  double PitchBendRangeSemitones() const { return m_PitchBendRangeSemitones; }
  const Quarnholt::PitchEnvelope& GetPitchEnvelope() const { return m_PitchEnvelope; }
  const AdsrEnvelope& VolumeDisplayEnvelope() const { return m_VolumeDisplayEnvelope; }
  const AdsrEnvelope& FilterDisplayEnvelope() const { return m_FilterDisplayEnvelope; }
  // The editor reads and edits the display copy; the audio copy makes the sound.
  DistortionStage& DisplayDistortionStage() { return m_DisplayDistortion; }
  DistortionStage& AudioDistortionStage() { return m_AudioDistortion; }
  const Quarnholt::DistortionDataProvider& CurveBank() const { return m_CurveBank; }
  const Quarnholt::FilterUnit& MainFilterUnit() const { return m_MainFilter; }
  const Quarnholt::FilterUnit& SubFilterUnit() const { return m_SubFilter; }
  const Quarnholt::Equalizer& GetEqualizer() const { return m_Equalizer; }
  const Quarnholt::DumpExpand& MainSweep() const { return m_MainSweep; }
  const Quarnholt::RingModulator& GetRingModulator() const { return m_RingModulator; }
  const Quarnholt::Phaser& GetPhaser() const { return m_Phaser; }
  const Quarnholt::TempoDelay& GetTempoDelay() const { return m_TempoDelay; }
  const Quarnholt::EnvFollower& LevelEyes() const { return m_LevelEyes; }
  const Quarnholt::Saturator& OutputSaturator() const { return m_OutputSaturator; }
  // Applies a curve operation to both distortion copies at once.
  void ApplyCurveOperationNow(unsigned operation);
  // Reads a comma-separated curve file (outside the lock) and installs it in both copies; a file
  // that is not a whole, valid curve changes nothing.
  bool ImportCurveCsv(const std::string& path);

  // ---- Program files and the curve export (presets/ProgramFiles.cpp), on the user-interface
  // thread. Files are read and written outside the plug-in lock; only handing a sound to the
  // engine takes it. Each answers whether it wrote or loaded the file; a failure changes
  // nothing: neither the sound, the presets, the curves nor the file on disk.
  // The current program as preset text.
  bool SavePresetTextFile(const std::string& path);
  // A preset text into the current program. The current preset takes the file's name at once
  // but keeps the state from before the load until it is stored again.
  bool LoadPresetTextFile(const std::string& path);
  // The current program as a VST program file in chunk form.
  bool SaveFxpFile(const std::string& path);
  // A VST program file of this instrument, chunk or parameter form, whole and valid, into the
  // current program and its preset.
  bool LoadFxpFile(const std::string& path);
  // The edited curve as comma-separated text, to a name holding ".csv" (appended to a name
  // without an extension); no backup.
  bool ExportCurveCsv(const std::string& path);

  // The +-12 semitone pitch factor of the oscillators and the global transpose: exactly 1.0 at 0.5.
  static double PitchFactor(double v);
  // The fine-tune factor of the oscillators, 1/2^(1/12) to 2^(1/12).
  static double TuneFactor(double v);

  // ---- The editor: frame, pages and text styles (editor/layout/EditorFrame.cpp).
  // The whole editor: frame, the sections in their order, the frame's last bitmaps, the about
  // and scope pages.
  void BuildEditor();
  void BuildEditorFrame();
  void BuildFrameBitmaps();
  void AttachEditorWithTooltips();
  // Null until the editor is made; the framework owns and deletes it once attached.
  IGraphicsWin* Graphics() const { return m_EditorSide.Graphics; }

  // ---- The section builders (editor/layout/), run by the constructor in this order. Each
  // declares its parameters before it makes the controls bound to them.
  void InitReservedParams();
  void BuildPitchEnvelopeSection();
  void BuildOscillator1Section();
  void BuildOscillator2Section();
  void BuildOscillator3Section();
  void BuildVolumeEnvelopeSection();
  void BuildFilterEnvelopeSection();
  void BuildUnisonSection();
  void BuildFmSection();
  void BuildGlobalTransposeSection();
  void BuildSubOscSection();
  void BuildPitchBendRangeSection();
  void BuildFilterUnitSection();
  void BuildModulationFxSection();
  void BuildDistortionSection();
  void BuildEqSection();
  void BuildTempoDelaySection();
  void BuildOutputSection();
  void BuildPresetBar();
  void BuildInfoBar();
  void BuildAboutPage();
  void BuildScopePage();

 private:
  // Declares parameters first to last from the parameter table, defaults from the current values.
  void DeclareParams(int first, int last);
  // Oscillator k = 1, 2, 3: the three sections are one design.
  void BuildOscillatorSection(int k);
  // The volume (true) or filter envelope section: the filter one is the volume one moved right.
  void BuildEnvelopeSection(bool volume);
  // The engine's side of the rules by which an LFO parameter changes others.
  struct EngineParams;
  void ApplyLfoLinkCopy(int lfo, double rate);
  void ApplyLfoLinkExclusivity(int lfo, double link);
  void ApplyTempoSync(int lfo, double sync);
  void ApplyEnvelopeParam(bool volume, int offset, double value);
  void ApplyOscillatorParam(int oscillator, ParameterIndex::OscillatorRow row, double value);
  void ApplyDistortionParam(DistortionStage& stage, int index, double value);
  // The block's editor traffic (editor/controls/KromVeltoEditorSide.cpp): the requests the
  // editor left, taken before the voices run; the displays that follow the block, marked at its
  // end (page: the page shown when the block began); the host-information text after a tempo
  // change.
  void TakeEditorRequests();
  void NotifyEditorDisplays(int page, bool peaksChanged);
  void NotifyHostInfoChanged();
  // page: the page shown when the block began (the one the voices fed the scope for).
  void FeedDisplays(const double* left, const double* right, int frames, int page);
  // The block's last steps on the host's channels (see ProcessBlock).
  void MixDryAndSub(double* left, double* right, int frames);
  void ApplyVolumeAndLimit(double* left, double* right, int frames, double& peakLeft, double& peakRight);

  double m_BendRatio = 1.0;
  ProgramValues m_Values;
  StereoBuffer m_VoiceSum;
  StereoBuffer m_SubLayer;
  FrameBuffer m_VolumeEnvelopeBuffer{1};
  FrameBuffer m_FilterEnvelopeBuffer{1};
  FrameBuffer m_ScopeFeed{5};
  // Leading frames of the work buffers known to hold zeros (voices and the sub filters write
  // into them; a block clears only what it uses and is not known clean).
  int m_VoiceBuffersClean = 0;  // the voice sum
  int m_VolumeEnvelopeClean = 0;
  int m_FilterEnvelopeClean = 0;
  int m_ScopeFeedClean = 0;
  int m_SubLayerClean = 0;
  MidiReceiver m_MidiReceiver;
  VoiceManager m_Voices;
  Quarnholt::OnePole<> m_SubSmoother;
  Quarnholt::OnePole<> m_BalanceSmoother;
  Quarnholt::OnePole<> m_VolumeSmoother;
  Quarnholt::OnePole<> m_DryWetSmoother{0.99, 1.0 - 0.99, 0.0};
  Quarnholt::PitchEnvelope m_PitchEnvelope;
  double m_PitchBendRangeSemitones = 2.0;
  Quarnholt::WaveformProvider m_Waveforms;
  Quarnholt::FilterUnit m_MainFilter;
  Quarnholt::FilterUnit m_SubFilter;
  Quarnholt::RingModulator m_RingModulator;
  Quarnholt::Phaser m_Phaser;
  // Shared by every instance; declared before the stages that keep its address.
  const Quarnholt::DistortionDataProvider& m_CurveBank = Quarnholt::DistortionDataProvider::Shared();
  DistortionStage m_DisplayDistortion{&m_CurveBank};
  DistortionStage m_AudioDistortion{&m_CurveBank};
  Quarnholt::Equalizer m_Equalizer;
  Quarnholt::DumpExpand m_MainSweep;
  Quarnholt::DumpExpand m_SubSweep;
  Quarnholt::TempoDelay m_TempoDelay;
  Quarnholt::EnvFollower m_LevelEyes;
  Quarnholt::Saturator m_OutputSaturator{0};
  AdsrEnvelope m_VolumeDisplayEnvelope{"Volume_Envelope"};
  AdsrEnvelope m_FilterDisplayEnvelope{"Filter Envelope"};

  ScopeRing m_ScopeRing;
  std::uint64_t m_ScopeDecimationCounter = 0;  // frames; 64 bits never wrap
  std::atomic<double> m_HeldPeakLeft{0.0};
  std::atomic<double> m_HeldPeakRight{0.0};
  std::atomic<bool> m_Active{false};
  std::atomic<double> m_LastHostTempo{120.0};  // written by the block, read by the editor
  // Until the first block the host's tempo is unknown and the tempo dependents were worked out
  // without one: that block refreshes them whatever tempo it sees.
  bool m_TempoSeen = false;
  // While a whole state is applied the bound controls are not told of each parameter: they
  // follow all at once when it is in (under the lock, like every parameter change).
  bool m_ControlsFollowLater = false;

  KromVeltoEditorSide m_EditorSide;
};
