/*
 * Implements the equaliser. Each design's parameters live in a member array that is written by id
 * or index and then handed to the design whole. The mid control drives two things: the band
 * shelf's gain, which is only read back for the caption, and the weights ProcessPiece uses to mix
 * the shelf path with either the band-pass or the band-stop path. Process cuts a block into pieces
 * no longer than the smaller scratch pair. Each piece is filtered on copies and blended into the
 * dry input by the unit's fade.
 */
#include "effects/Equalizer.h"

#include <algorithm>

namespace Quarnholt {

namespace {

// The gain (dB) that control v gives through the design's gain mapping; 0 dB without one.
double GainDb(const Dsp::Filter& design, double v) {
  // A design without a gain parameter (index below 0) reports 0 dB instead of reading a
  // description.
  const int index = design.FindParamIndex(Dsp::kIdGain);
  return index < 0 ? 0.0 : design.DescribeParam(index).ControlToNative(v);
}

// Only the gain slot of the kept array changes, and the whole array is re-applied, so rate,
// frequency and order stay as last given. A design without a gain parameter is left alone.
void SetGain(Dsp::Filter& design, Dsp::Params& values, double v) {
  const int index = design.FindParamIndex(Dsp::kIdGain);
  if (index < 0) return;
  values[index] = design.DescribeParam(index).ControlToNative(v);
  design.ApplyParamValues(values);
}

}  // namespace

Equalizer::Equalizer() {
  InitFilters();
  // Gives Process pieces of up to 1024 frames before any SetBlockSize call.
  m_shelfPath.Grow(kInitialScratchFrames);
  m_midPath.Grow(kInitialScratchFrames);
}

Equalizer::~Equalizer() = default;

void Equalizer::InitFilters() {
  m_lowShelf.LoadDefaults(m_lowShelfParams);
  m_bandShelf.LoadDefaults(m_bandShelfParams);
  m_bandPass.LoadDefaults(m_bandPassParams);
  m_bandStop.LoadDefaults(m_bandStopParams);
  m_highShelf.LoadDefaults(m_highShelfParams);

  // Values are only written into the arrays here; the designs see them at the ApplyParamValues
  // calls below.
  m_lowShelf.SetById(m_lowShelfParams, Dsp::kIdFrequency, m_bassHz);
  m_highShelf.SetById(m_highShelfParams, Dsp::kIdFrequency, m_trebleHz);
  m_bandShelf.SetById(m_bandShelfParams, Dsp::kIdFrequency, m_midHz);
  m_bandShelf.SetById(m_bandShelfParams, Dsp::kIdBandwidthHz, m_midBandwidthHz);
  m_bandPass.SetById(m_bandPassParams, Dsp::kIdFrequency, m_midHz);
  m_bandPass.SetById(m_bandPassParams, Dsp::kIdBandwidthHz, m_midBandwidthHz);
  m_bandStop.SetById(m_bandStopParams, Dsp::kIdFrequency, m_midHz);
  m_bandStop.SetById(m_bandStopParams, Dsp::kIdBandwidthHz, m_midBandwidthHz);
  m_lowShelf.SetById(m_lowShelfParams, Dsp::kIdOrder, 2.0);
  m_highShelf.SetById(m_highShelfParams, Dsp::kIdOrder, 2.0);
  m_bandShelf.SetById(m_bandShelfParams, Dsp::kIdOrder, 2.0);
  m_bandPass.SetById(m_bandPassParams, Dsp::kIdOrder, 2.0);
  m_bandStop.SetById(m_bandStopParams, Dsp::kIdOrder, 2.0);

  m_lowShelf.ApplyParamValues(m_lowShelfParams);
  m_bandShelf.ApplyParamValues(m_bandShelfParams);
  m_bandPass.ApplyParamValues(m_bandPassParams);
  m_bandStop.ApplyParamValues(m_bandStopParams);
  m_highShelf.ApplyParamValues(m_highShelfParams);
  // Clears memory and lands the transitions, so the first block does not glide from the library
  // defaults.
  ResetFilters();
}

void Equalizer::SetSampleRate(double hz) {
  if (!(hz > 0.0)) return;
  AudioProcessingUnit::SetSampleRate(hz);
  // Index 0 of each array is taken as the rate slot. The other values are re-applied unchanged, so
  // gains and frequencies survive a rate change.
  m_lowShelfParams[0] = hz;
  m_bandShelfParams[0] = hz;
  m_bandPassParams[0] = hz;
  m_bandStopParams[0] = hz;
  m_highShelfParams[0] = hz;
  m_lowShelf.ApplyParamValues(m_lowShelfParams);
  m_bandShelf.ApplyParamValues(m_bandShelfParams);
  m_bandPass.ApplyParamValues(m_bandPassParams);
  m_bandStop.ApplyParamValues(m_bandStopParams);
  m_highShelf.ApplyParamValues(m_highShelfParams);
}

// Both results are taken before combining, because a && written inline would skip growing the mid
// path once the shelf path failed.
bool Equalizer::SetBlockSize(int frames) {
  const bool shelf = m_shelfPath.Grow(frames);
  const bool mid = m_midPath.Grow(frames);
  return shelf && mid;
}

void Equalizer::ResetFilters() {
  // The casts give the initializer list one element type, the common base.
  for (Dsp::Filter* f : {static_cast<Dsp::Filter*>(&m_lowShelf), static_cast<Dsp::Filter*>(&m_bandShelf),
                         static_cast<Dsp::Filter*>(&m_bandPass), static_cast<Dsp::Filter*>(&m_bandStop),
                         static_cast<Dsp::Filter*>(&m_highShelf)}) {
    f->ClearHistory();
    f->FinishTransition();
  }
}

void Equalizer::SetBass(double v) {
  m_bass = v;
  SetGain(m_lowShelf, m_lowShelfParams, v);
}

void Equalizer::SetMid(double v) {
  m_mid = v;
  // The band shelf is not in the signal path, so this gain only feeds MidGainDb. ProcessPiece
  // reads m_mid itself for the mix weights.
  SetGain(m_bandShelf, m_bandShelfParams, v);
}

void Equalizer::SetTreble(double v) {
  m_treble = v;
  SetGain(m_highShelf, m_highShelfParams, v);
}

// Recomputed from the stored raw value, not read back from the design's parameter.
double Equalizer::BassGainDb() const { return GainDb(m_lowShelf, m_bass); }

double Equalizer::MidGainDb() const { return GainDb(m_bandShelf, m_mid); }

double Equalizer::TrebleGainDb() const { return GainDb(m_highShelf, m_treble); }

void Equalizer::Process(StereoBuffer& io, int frames) {
  if (IsSkipped()) return;
  // A block longer than either scratch pair is worked in several pieces of this length.
  const int piece = std::min(m_shelfPath.size, m_midPath.size);
  if (piece <= 0) {
    // Without scratch the signal passes unchanged, but the fade still advances by the whole block,
    // so a fade in progress ends on time.
    AdvanceFade(frames);
    return;
  }
  ForEachPiece(io.left, io.right, frames, piece,
               [this](double* l, double* r, int n) { ProcessPiece(l, r, n); });
}

void Equalizer::ProcessPiece(double* left, double* right, int frames) {
  // The filters work on copies; left and right keep the dry input for Blend.
  std::copy(left, left + frames, m_shelfPath.left);
  std::copy(right, right + frames, m_shelfPath.right);
  double* const shelf[2] = {m_shelfPath.left, m_shelfPath.right};

  // y = shelfWeight * S + midWeight * M: above the centre the band-pass is added, below it the
  // output cross-fades towards the band-stop; at the centre the mid path is left out.
  const bool addBand = m_mid > 0.5;
  const bool stopBand = m_mid < 0.5;
  // Only a mid of exactly 0.5 takes this shelves-only path.
  if (!addBand && !stopBand) {
    Dsp::FilterTogether<Dsp::DirectFormI>({{&m_lowShelf, shelf}, {&m_highShelf, shelf}}, frames);
    ForEachFrameFaded(frames, [&](int i, double mix) {
      left[i] = Blend(left[i], shelf[0][i], mix);
      right[i] = Blend(right[i], shelf[1][i], mix);
    });
    return;
  }
  // Examples: mid 0.75 gives d 0.5, midWeight 0.25 and shelfWeight 1, so y = S + 0.25 band-pass.
  // Mid 0.25 gives y = 0.75 S + 0.25 band-stop. Mid 0 gives midWeight 1 and shelfWeight 0, so the
  // output is the band-stop alone.
  const double d = addBand ? 2.0 * (m_mid - 0.5) : 2.0 * (0.5 - m_mid);
  const double midWeight = d * d;
  const double shelfWeight = addBand ? 1.0 : 1.0 - midWeight;

  std::copy(left, left + frames, m_midPath.left);
  std::copy(right, right + frames, m_midPath.right);
  double* const mid[2] = {m_midPath.left, m_midPath.right};
  // The two paths are independent: their sections run side by side.
  using Band = Dsp::SmoothedFilterChannels<2, Dsp::DirectFormI>;
  // Only the chosen band design runs; the other keeps whatever memory it had.
  Band* band = addBand ? static_cast<Band*>(&m_bandPass) : static_cast<Band*>(&m_bandStop);
  // Both shelf entries name the same buffers, so the shelves act in series on the shelf copy while
  // the band filter works on the mid copy.
  Dsp::FilterTogether<Dsp::DirectFormI>({{&m_lowShelf, shelf}, {&m_highShelf, shelf}, {band, mid}}, frames);
  ForEachFrameFaded(frames, [&](int i, double mix) {
    left[i] = Blend(left[i], shelfWeight * shelf[0][i] + midWeight * mid[0][i], mix);
    right[i] = Blend(right[i], shelfWeight * shelf[1][i] + midWeight * mid[1][i], mix);
  });
}

}  // namespace Quarnholt
