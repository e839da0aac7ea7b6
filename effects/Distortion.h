// The curve waveshaper: drives the signal into one of 42 transfer curves (the linear ramp and 41
// factory curves), each kept here for the life of the plug-in so that a user's edit to one curve
// type survives switching to another and back. It also holds the settings of the sample-rate
// reduction and the gate that run ahead of it in the distortion stage.
//
// Two distortions exist, one per distortion stage: the display copy (edited and drawn by the
// editor, never fed with sound) and the audio copy; every setting and curve operation is applied
// to both.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/SharedValue.h"
#include "base/StereoBuffer.h"
#include "effects/DistortionCurve.h"
#include "platform/dsp/OnePole.h"

namespace Quarnholt {

class DistortionDataProvider;

// Name of a curve type id as menus and the preset text show it; "Distortion" for an unknown id.
const char* CurveTypeName(unsigned id);
// The id of a curve type name (exact, case-sensitive), also accepting the older names
// "Fuzz-Drive" (19) and "Quarnholt-Drive" (25); 0 for any other text.
int CurveTypeFromName(const std::string& name);

class Distortion {
 public:
  static constexpr int kCurveTypeCount = 42;
  static constexpr int kPointCount = 512;
  static constexpr double kBoostGain = 14.44;
  static constexpr int kDisplayCurvePoints = 128;  // RenderDisplay's curveOut
  static constexpr int kDisplaySinePoints = 120;   // RenderDisplay's sineOut
  static constexpr int kInitialScratchFrames = 1024;

  // Codes of ApplyCurveOperation; any other code up to 14 changes nothing.
  enum CurveOperation : unsigned {
    kRestoreCurve = 0,
    kSmoothCurve = 1,
    kAddNoise = 4,
    kSmoothZeroCrossing = 9,
    kResetToLinear = 14,
    kNoCurveOperation = 15,  // what the editor leaves when nothing is pending
  };

  // bank may be null until Init; it must outlive this distortion.
  explicit Distortion(const DistortionDataProvider* bank);
  virtual ~Distortion();
  Distortion(const Distortion&) = delete;
  Distortion& operator=(const Distortion&) = delete;

  // Loads every curve from the bank, resets the stash curve and selects curve type 0. Called
  // once the bank has been built.
  void Init();
  // Curve 0 becomes the linear ramp, curves 1-41 their factory data.
  void LoadCurvesFromProvider();

  // ---- Settings (parameter application calls these on both copies).

  // Re-derives the hold period, which depends on the rate; a rate that is not a positive finite
  // number is ignored.
  void SetSampleRate(double hz);
  // Selects type floor(clamp(v, 0, 1) * 41 + 0.5); that curve keeps any edits made earlier.
  void SetCurveType(double v);
  // Every curve gets interpolation floor(4 clamp(v, 0, 1) + 0.5); the stash curve keeps hermite.
  void SetInterpolation(double v);
  // "Distortion Unit On/Off" is exactly 0.0.
  void SetOff(bool off) { m_off = off; }
  void SetDrive(double v) { m_drive = v; }
  // floor(clamp(v, 0, 1) * 2 + 0.5): 0 blend, 1 boost, 2 boost with a sine-shaped lift.
  void SetMode(double v);
  // Reduction factor v; hold period trunc(rate / 44100 * (1 - v) * 127) samples.
  void SetSampleRateReduction(double v);
  // Gate level v, threshold v^4.
  void SetGateLevel(double v);

  // Grows the scratch pair to frames (never shrinks) and clears it. Not for the audio thread.
  bool SetBlockSize(int frames);

  // ---- Processing, in place on the first frames of both channels.

  // Repeats a held pair for hold-period samples; the counter carries its phase across blocks.
  void ProcessSampleRateReduction(StereoBuffer& io, int frames);
  // Zeroes every sample below the gate threshold (signed: negative samples go too).
  void ProcessGate(StereoBuffer& io, int frames);
  // Curve shaping blended with the dry signal by the smoothed drive; modulation may be null.
  void Process(StereoBuffer& io, const double* modulation, int frames);

  // ---- Curve operations and curve data.

  void ApplyCurveOperation(unsigned op);
  // The 512 factory points of a type; the linear ramp for type 0 and any id outside 1-41.
  const double* FactoryCurveData(int type) const;
  // Interpolation, point count and points of source's current curve into this one's.
  void CopyCurrentCurveFrom(const Distortion& source);
  // The stash curve's points into the current curve (a state load's last step).
  void CopyStashToCurrent();

  // The 512 values of a curve, parsed but not yet installed.
  using CurveValues = std::array<double, kPointCount>;

  // Every point of the current curve with 10 decimals, "." as decimal point, joined by ",",
  // whatever the process locale.
  std::string CurveToText() const;

  // Comma-separated curve text, strictly: each of the first 512 tokens is a complete decimal
  // number (a leading "+" allowed), optionally surrounded by spaces or tabs, finite, and is
  // clamped to [-1, 1]; line ends may only close the text. Tokens after the 512th are not read.
  // Fewer tokens, an empty one or anything else gives false and leaves out as it was. Touches
  // no distortion, so it runs without the plug-in lock; the locale plays no part.
  static bool ParseCurveText(std::string_view text, CurveValues& out);
  // ParseCurveText on a whole file, read in binary from exactly the given path. A file longer
  // than kMaxCurveFileBytes is rejected unparsed; so are an unreadable file, anything but a
  // regular file (a FIFO or a device is refused at once, never waited on), an empty path and
  // one with a NUL in it.
  static bool ReadCurveCsv(const std::string& path, CurveValues& out);
  static constexpr std::size_t kMaxCurveFileBytes = std::size_t{1} << 20;

  // Copies parsed values into the current curve (512 points); false without a current curve.
  // Cheap and allocation-free: this is the part that needs the plug-in lock.
  bool InstallCurve(const CurveValues& values);
  // ParseCurveText, then InstallCurve: all or nothing.
  bool CurveFromText(std::string_view text);
  // ReadCurveCsv, then InstallCurve, for a copy no other thread reads at the time; the plug-in
  // reads first and installs under its lock instead.
  bool ImportCurveCsv(const std::string& path);

  // The transfer curve at 128 inputs from -1 to 1, and one 120-sample sine period shaped as
  // Process would (advancing this copy's drive smoother), in fixed buffers of this copy: no
  // allocation. The middle pointer is not used.
  void RenderDisplay(double* curveOut, const double* unused, double* sineOut);

  // ---- State.

  DistortionCurve* CurrentCurve() { return m_current; }
  const DistortionCurve* CurrentCurve() const { return m_current; }
  DistortionCurve& StashCurve() { return m_stash; }
  const DistortionCurve& StashCurve() const { return m_stash; }
  // The curve kept for a type id; type 0's for an id outside 0-41.
  const DistortionCurve& CurveOfType(int type) const;
  // Read by the editor's curve-type menu without the lock.
  int CurveType() const { return LoadShared(m_curveType); }
  int Mode() const { return m_mode; }
  bool IsOff() const { return m_off; }
  double Drive() const { return m_drive; }
  double SmoothedDrive() const { return m_driveState; }
  double SampleRate() const { return m_sampleRateHz; }
  double ReductionFactor() const { return m_reductionFactor; }
  std::uint32_t HoldPeriod() const { return m_holdPeriod; }
  std::uint32_t ReductionCounter() const { return m_reductionCounter; }
  double GateLevel() const { return m_gateLevel; }
  double GateThreshold() const { return m_gateThreshold; }
  const StereoBuffer& Scratch() const { return m_scratch; }

 private:
  void UpdateHoldPeriod();
  // Curve shaping blended with the dry signal, kFrames<W> frames of both channels per step in
  // the lanes of the reader; Settled: the drive smoother holds its value for the whole run. One
  // buffer as both channels only in the two-lane form.
  template <int Mode, bool Settled, class W, class Lookup>
  void ShapeRun(const Lookup& lookup, double* left, double* right, double zeroOutput,
                const double* modulation, int frames);
  // ShapeRun for the current mode.
  template <class W, class Lookup>
  void ShapeWith(const Lookup& lookup, double* left, double* right, double zeroOutput,
                 const double* modulation, int frames, bool settled);
  // The shaping through the pair reader (any curve, one buffer as both channels too), and in
  // four lanes (two frames), compiled for AVX2: points and separate channels only.
  static void ShapeBlockPlain(Distortion& self, double* left, double* right, double zeroOutput,
                              const double* modulation, int frames, bool settled);
  static void ShapeBlockAvx2(Distortion& self, double* left, double* right, double zeroOutput,
                             const double* modulation, int frames, bool settled);
  // Process on any pair of channels: a snapshot of the curve, then the shaping.
  void ShapeBlock(double* left, double* right, const double* modulation, int frames);

  const DistortionDataProvider* m_bank;
  double m_sampleRateHz = 44100.0;
  double m_reductionFactor = 1.0;        // raw parameter value; 1.0 = no reduction
  std::uint32_t m_reductionCounter = 0;  // processed samples, wraps at 2^32
  std::uint32_t m_holdPeriod = 1;        // samples per held value; 0 = no reduction
  double m_gateLevel = 0.0;              // raw parameter value; 0.0 = gate off
  double m_gateThreshold = 0.0;          // level^4
  bool m_off = false;
  int m_mode = 1;
  double m_heldLeft = 0.0;
  double m_heldRight = 0.0;
  double m_drive = 0.0;  // raw "Distortion Amount", the smoother's target
  int m_curveType = 0;
  double m_typeGainScale = 1.0;  // boost-mode gain factor of the selected type
  DistortionCurve m_curves[kCurveTypeCount];
  DistortionCurve* m_current = nullptr;
  DistortionCurve m_stash;
  double m_driveA = kSmoothingPole;
  double m_driveB = kSmoothingStep;
  double m_driveState = 0.0;
  StereoBuffer m_scratch;  // grown with the block size; the shaping reads the curve in place
  double m_displaySine[kDisplaySinePoints];   // one sine period, computed once
  double m_displayLeft[kDisplaySinePoints];   // RenderDisplay's own sine pair
  double m_displayRight[kDisplaySinePoints];
};

}  // namespace Quarnholt
