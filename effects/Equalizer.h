// Three-band equaliser after the distortion stage: bass and treble shelves in series, and a mid
// control that either adds a band-passed copy of the input (above its centre) or cross-fades
// towards a band-stopped copy (below it). At mid 0 the output is the band-stopped input alone,
// without the shelves; programs are voiced with that.
//
// The band shelf is not in the signal path: it only carries the mid gain that the mid caption
// shows. Each design keeps its own parameter array here, edited and handed over whole.
#pragma once

#include "base/StereoBuffer.h"
#include "effects/AudioProcessingUnit.h"
#include "platform/dsp/Butterworth.h"
#include "platform/dsp/SmoothedFilterDesign.h"

namespace Quarnholt {

class Equalizer : public AudioProcessingUnit {
 public:
  static constexpr double kBassHz = 400.0;         // low shelf corner
  static constexpr double kMidHz = 2400.0;         // band centre
  static constexpr double kMidBandwidthHz = 4000.0;
  static constexpr double kTrebleHz = 4400.0;      // high shelf corner
  static constexpr int kInitialScratchFrames = 1024;
  static constexpr int kTransitionSamples = 512;

  using LowShelfDesign =
      Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::LowShelf<2>, 2, Dsp::DirectFormI>;
  using HighShelfDesign =
      Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::HighShelf<2>, 2, Dsp::DirectFormI>;
  using BandShelfDesign =
      Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::BandShelf<2>, 2, Dsp::DirectFormI>;
  using BandPassDesign =
      Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::BandPass<2>, 2, Dsp::DirectFormI>;
  using BandStopDesign =
      Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::BandStop<2>, 2, Dsp::DirectFormI>;

  Equalizer();
  ~Equalizer() override;
  Equalizer(const Equalizer&) = delete;
  Equalizer& operator=(const Equalizer&) = delete;

  // Loads every design with the library defaults, then the unit's frequencies, bandwidths and
  // order 2, applies them and clears the designs' memory. Run by the constructor.
  void InitFilters();

  // Stores the rate and applies it to all five designs. A rate that is not positive is ignored.
  void SetSampleRate(double hz) override;
  // Grows both scratch pairs to frames (never shrinks; contents lost). False when an
  // allocation failed; the old pairs then stay and Process works in pieces of what it has.
  bool SetBlockSize(int frames);
  // Clears the memory of all five designs and lands their running transitions.
  void ResetFilters();

  // "EQ Bass Range", "EQ Mid Range", "EQ High Range", raw 0..1: the gain of the low shelf, band
  // shelf or high shelf becomes the design's gain mapping of v (-24 + 48 v dB).
  void SetBass(double v);
  void SetMid(double v);
  void SetTreble(double v);

  double Bass() const { return m_bass; }
  double Mid() const { return m_mid; }
  double Treble() const { return m_treble; }
  // The band gains the captions show (dB): the stored control value through the gain mapping.
  double BassGainDb() const;
  double MidGainDb() const;
  double TrebleGainDb() const;

  // In place over the first frames of both channels.
  void Process(StereoBuffer& io, int frames);

  const Dsp::Filter& LowShelf() const { return m_lowShelf; }
  const Dsp::Filter& BandShelf() const { return m_bandShelf; }
  const Dsp::Filter& BandPass() const { return m_bandPass; }
  const Dsp::Filter& BandStop() const { return m_bandStop; }
  const Dsp::Filter& HighShelf() const { return m_highShelf; }

 private:
  void ProcessPiece(double* left, double* right, int frames);

  double m_bassHz = kBassHz;
  double m_midHz = kMidHz;
  double m_midBandwidthHz = kMidBandwidthHz;
  double m_trebleHz = kTrebleHz;
  LowShelfDesign m_lowShelf{kTransitionSamples};
  BandShelfDesign m_bandShelf{kTransitionSamples};
  BandPassDesign m_bandPass{kTransitionSamples};
  BandStopDesign m_bandStop{kTransitionSamples};
  HighShelfDesign m_highShelf{kTransitionSamples};
  // The values each design was last given, by parameter index.
  Dsp::Params m_lowShelfParams{};
  Dsp::Params m_bandShelfParams{};
  Dsp::Params m_bandPassParams{};
  Dsp::Params m_bandStopParams{};
  Dsp::Params m_highShelfParams{};
  double m_bass = 0.0;    // raw parameter values, 0..1
  double m_mid = 0.0;
  double m_treble = 0.0;
  StereoBuffer m_shelfPath;
  StereoBuffer m_midPath;
};

}  // namespace Quarnholt
