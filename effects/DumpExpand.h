// One-knob sweep after the equaliser (and a second one for the sub layer): below its centre a
// low-pass closes from the top, above it a high-pass opens from the bottom; at the centre both
// sit at the ends of their range and the signal passes.
#pragma once

#include "base/StereoBuffer.h"
#include "effects/AudioProcessingUnit.h"
#include "platform/dsp/ChebyshevI.h"
#include "platform/dsp/SmoothedFilterDesign.h"

namespace Quarnholt {

class DumpExpand : public AudioProcessingUnit {
 public:
  static constexpr double kLowPassStartHz = 21000.0;
  static constexpr double kHighPassStartHz = 20.0;
  // At rates up to this the cutoffs are kept within 20..21000 Hz.
  static constexpr double kLimitedRateHz = 44100.0;
  static constexpr double kMinHz = 20.0;
  static constexpr double kMaxHz = 21000.0;
  static constexpr int kInitialScratchFrames = 1024;
  static constexpr int kTransitionSamples = 512;

  using LowPassDesign =
      Dsp::SmoothedFilterDesign<Dsp::ChebyshevI::Design::LowPass<4>, 2, Dsp::DirectFormI>;
  using HighPassDesign =
      Dsp::SmoothedFilterDesign<Dsp::ChebyshevI::Design::HighPass<4>, 2, Dsp::DirectFormI>;

  DumpExpand();
  ~DumpExpand() override;
  DumpExpand(const DumpExpand&) = delete;
  DumpExpand& operator=(const DumpExpand&) = delete;

  // Library defaults, order 2, the low-pass at 21000 Hz and the high-pass at 20 Hz, applied,
  // memory cleared. Run by the constructor.
  void InitFilters();

  // Stores the rate, applies it to both designs and works the cutoffs out again for it (their
  // limits depend on the rate). A rate that is not positive is ignored.
  void SetSampleRate(double hz) override;
  // Grows the scratch pair to frames (never shrinks; contents lost). False when the allocation
  // failed; the old pair then stays and Process works in pieces of what it has.
  bool SetBlockSize(int frames);
  // Clears the memory of both designs and lands their running transitions.
  void ResetFilters();

  // "EQ Low-Pass/High-Pass Filter": value = clamp(v, 0, 1); the low-pass follows the control
  // clamp(2 value, 0, 1), the high-pass clamp(2 (value - 0.5), 0, 1), each through its
  // frequency mapping.
  void SetValue(double v);
  double Value() const { return m_value; }

  // In place over the first frames of both channels.
  void Process(StereoBuffer& io, int frames);
  // a.Process(ioA) and b.Process(ioB) on independent channels; when both take their blocks
  // whole, the two units' filter sections run in one loop (the same numbers, overlapping
  // recursions).
  static void ProcessSideBySide(DumpExpand& a, StereoBuffer& ioA, DumpExpand& b, StereoBuffer& ioB,
                                int frames);

  // io[i] = Blend(io[i], processed[i], mix) for the first frames samples, several at a time.
  static void BlendBlock(double* io, const double* processed, double mix, int frames);

  // The frequencies last given to the designs (Hz).
  double LowPassHz() const;
  double HighPassHz() const;
  const Dsp::Filter& LowPass() const { return m_lowPass; }
  const Dsp::Filter& HighPass() const { return m_highPass; }

 private:
  void SetFrequency(Dsp::Filter& design, Dsp::Params& values, double control);
  void ProcessPiece(double* left, double* right, int frames);
  // The filtered copy in the scratch pair blended into the block by the fade.
  void BlendScratch(double* left, double* right, int frames);

  LowPassDesign m_lowPass{kTransitionSamples};
  HighPassDesign m_highPass{kTransitionSamples};
  Dsp::Params m_lowPassParams{};   // by parameter index
  Dsp::Params m_highPassParams{};
  double m_value = 0.5;  // sweep position 0..1
  StereoBuffer m_scratch;
};

}  // namespace Quarnholt
