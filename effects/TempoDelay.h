// State of the tempo-synchronised stereo delay: two lines of up to four seconds, their read/write
// positions, a low-pass damping filter in each feedback path, and the beat length taken from the
// host tempo. Left and right delay times are the beat length times a factor that the spread
// moves apart, so the echoes sit around the beat.
//
// Block processing drives it: BeginBlock once per block, then ProcessFrame for every frame.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/AudioProcessingUnit.h"
#include "voice/QhFilterPaulKellett.h"

namespace Quarnholt {

class TempoDelay : public AudioProcessingUnit {
 public:
  static constexpr int kInitialCapacity = 1024;  // samples per line
  static constexpr double kLineSecondsFactor = 4.0;  // lines hold 4 * maximum seconds
  // The highest rate the lines are sized for (the plug-in refuses higher ones): 49 MB of lines.
  static constexpr double kMaxLineRateHz = 768000.0;
  static constexpr double kDampingCutoff = 0.75;

  TempoDelay();
  ~TempoDelay() override;
  TempoDelay(const TempoDelay&) = delete;
  TempoDelay& operator=(const TempoDelay&) = delete;

  // Stores the rate; the lines are reallocated for 4 * trunc(hz * maximum seconds) samples (at
  // least 1; lines of that size already are kept), zeroed, with both positions at 0; both
  // damping filters are reset. When the allocation fails the old lines, capacity and positions
  // stay.
  void SetSampleRate(double hz) override;

  // Reallocates both lines (zeroed, positions 0) when samples exceeds the capacity; false when
  // that failed, in which case the old lines stay. Not for the audio thread.
  bool GrowLines(int samples);
  // Zeroes both lines over the whole capacity.
  void ClearLines();

  // "Tempo Delay Amount", "Tempo Delay Feedback", raw.
  void SetAmount(double v) { m_amount = v; }
  void SetFeedback(double v) { m_feedback = v; }
  // "Tempo Delay Damping": the cutoff of both damping filters, left then right.
  void SetDamping(double v);
  // "Tempo Delay Spread": factors 1 + s and 1 - s with s = (v - 0.5) * 0.25.
  void SetSpread(double v);

  // A host tempo in beats per minute: only a positive tempo that differs from the last one
  // changes the beat length (to 1 / (bpm / 60) s); 0 (no time information) keeps it.
  void RefreshBeatLength(double bpm);

  // Fixes this block's line lengths, trunc(beat length * factor * rate) limited to [1, capacity],
  // and brings a position that a shorter length left outside its line back into it.
  void BeginBlock();

  // One frame in place: reads the lines, writes input plus damped feedback, steps the positions
  // and adds the delayed samples times the amount.
  void ProcessFrame(double& left, double& right) {
    const double dL = m_leftLine[m_leftPosition];
    const double dR = m_rightLine[m_rightPosition];
    m_leftLine[m_leftPosition] = m_leftDamping.ProcessSample(dL * m_feedback + left);
    m_rightLine[m_rightPosition] = m_rightDamping.ProcessSample(dR * m_feedback + right);
    m_leftPosition = m_leftPosition + 1 >= m_leftLength ? 0 : m_leftPosition + 1;
    m_rightPosition = m_rightPosition + 1 >= m_rightLength ? 0 : m_rightPosition + 1;
    left += dL * m_amount;
    right += dR * m_amount;
  }

  // BeginBlock, then ProcessFrame over the first frames of both channels.
  void ProcessBlock(double* left, double* right, int frames);

  double BeatLength() const { return m_beatLengthSeconds; }
  double LastTempo() const { return m_lastTempoBpm; }
  double Feedback() const { return m_feedback; }
  double Amount() const { return m_amount; }
  double Spread() const { return m_spread; }
  double LeftFactor() const { return m_leftFactor; }
  double RightFactor() const { return m_rightFactor; }
  double MaximumSeconds() const { return m_maximumSeconds; }
  std::int32_t Capacity() const { return m_capacity; }
  const double* LeftLine() const { return m_leftLine.get(); }
  const double* RightLine() const { return m_rightLine.get(); }
  std::uint64_t LeftPosition() const { return m_leftPosition; }
  std::uint64_t RightPosition() const { return m_rightPosition; }
  // Line lengths fixed by the last BeginBlock.
  std::uint64_t LeftLength() const { return m_leftLength; }
  std::uint64_t RightLength() const { return m_rightLength; }
  QhFilterPaulKellett& LeftDamping() { return m_leftDamping; }
  QhFilterPaulKellett& RightDamping() { return m_rightDamping; }

 private:
  // ProcessBlock's frames with both channels side by side (both damping filters low-pass, two
  // distinct buffers): the same numbers.
  void ProcessLanes(double* left, double* right, int frames);
  // Both lines replaced by zeroed ones of samples each; false (nothing changed) when that failed.
  bool Reallocate(std::int32_t samples);
  std::uint64_t LineLength(double factor) const;

  double m_beatLengthSeconds = 0.5;  // one beat at the last tempo
  double m_lastTempoBpm = 120.0;
  double m_feedback = 0.5;
  double m_amount = 0.0;
  double m_spread = 0.5;
  double m_leftFactor = 1.0;   // delay time = beat length * factor
  double m_rightFactor = 1.0;
  std::int32_t m_capacity = 0;  // samples per line
  std::unique_ptr<double[]> m_leftLine;
  std::unique_ptr<double[]> m_rightLine;
  double m_maximumSeconds = 1.0;
  std::uint64_t m_leftPosition = 0;  // read/write positions, samples
  std::uint64_t m_rightPosition = 0;
  std::uint64_t m_leftLength = 1;  // samples, for the current block
  std::uint64_t m_rightLength = 1;
  QhFilterPaulKellett m_leftDamping;
  QhFilterPaulKellett m_rightDamping;
};

}  // namespace Quarnholt
