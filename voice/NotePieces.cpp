#include "voice/NotePieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "platform/dsp/SimdLanes.h"
#include "voice/PieceMix.h"

namespace Quarnholt {

namespace {

constexpr double kInverseAtanOne = 4.0 / std::numbers::pi;  // 1 / atan(1)
constexpr double kSaturationGain = 7.77;
constexpr double kMinSaturation = 1.0 / 7.77;

// The output of an LFO nobody listens to.
constexpr std::array<double, Note::kPieceFrames> kZeros{};

inline double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Note::Arctangent for one value or two side by side (the same operations lane by lane).
template <typename T>
KV_LANES T ArctangentOf(T x) {
  // Reduce |x| to t in [-tan(pi/8), tan(pi/8)] with one division: atan(a) = pi/2 + atan(-1/a)
  // above tan(3pi/8), pi/4 + atan((a-1)/(a+1)) above tan(pi/8). Selects rather than branches,
  // since audio crosses the bounds all the time.
  constexpr double kTanEighthPi = 0.41421356237309503;
  constexpr double kTanThreeEighthsPi = 2.414213562373095;
  const T a = SimdLanes::Magnitude(x);
  const auto big = a > kTanThreeEighthsPi;
  const auto mid = a > kTanEighthPi;
  const T numerator = big ? SimdLanes::Splat<T>(-1.0) : (mid ? a - 1.0 : a);
  const T denominator = big ? a : (mid ? a + 1.0 : SimdLanes::Splat<T>(1.0));
  const T base = big ? SimdLanes::Splat<T>(std::numbers::pi / 2.0)
                     : (mid ? SimdLanes::Splat<T>(std::numbers::pi / 4.0) : SimdLanes::Splat<T>(0.0));
  const T t = numerator / denominator;
  const T t2 = t * t;
  // Taylor series to t^21; the first omitted term is below 7e-11 for |t| <= tan(pi/8).
  constexpr double c[11] = {1.0,       -1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9,  -1.0 / 11,
                            1.0 / 13,  -1.0 / 15, 1.0 / 17, -1.0 / 19, 1.0 / 21};
  // Evaluated in pairs (Estrin) rather than one long chain, so the steps can overlap.
  const T t4 = t2 * t2;
  const T t8 = t4 * t4;
  const T p01 = c[0] + c[1] * t2;
  const T p23 = c[2] + c[3] * t2;
  const T p45 = c[4] + c[5] * t2;
  const T p67 = c[6] + c[7] * t2;
  const T p89 = c[8] + c[9] * t2;
  const T p = (p01 + p23 * t4) + t8 * ((p45 + p67 * t4) + t8 * (p89 + c[10] * t4));
  const T r = base + t * p;
  return x < 0.0 ? -r : r;
}

// The saturation of layer sample x at amount (the smoother's value): a frame without saturation
// keeps its x.
template <typename T>
KV_LANES T SaturatedOf(T x, T amount) {
  const T atLeast =
      SimdLanes::Splat<T>(kMinSaturation) < amount ? amount : SimdLanes::Splat<T>(kMinSaturation);
  const T shaped = ArctangentOf(x) * kInverseAtanOne * atLeast * kSaturationGain;
  const T clamped = shaped < SimdLanes::Splat<T>(-1.0)
                        ? SimdLanes::Splat<T>(-1.0)
                        : (shaped > SimdLanes::Splat<T>(1.0) ? SimdLanes::Splat<T>(1.0) : shaped);
  return amount > SimdLanes::Splat<T>(0.0) ? clamped : x;
}

// Runs of frames in lanes of V, the last ones (fewer than a lane's width) one by one.
template <class V>
KV_LANES void ArctangentLanes(const double* x, double* out, int frames) {
  constexpr int kWidth = SimdLanes::kLanes<V>;
  int j = 0;
  for (; j + kWidth <= frames; j += kWidth)
    SimdLanes::Store(out + j, ArctangentOf(SimdLanes::Load<V>(x + j)));
  for (; j < frames; ++j) out[j] = ArctangentOf(x[j]);
}

template <class V>
KV_LANES void SaturationLanes(const double* layer, const double* amount, double* out, int frames) {
  constexpr int kWidth = SimdLanes::kLanes<V>;
  int j = 0;
  for (; j + kWidth <= frames; j += kWidth)
    SimdLanes::Store(out + j,
                     SaturatedOf(SimdLanes::Load<V>(layer + j), SimdLanes::Load<V>(amount + j)));
  for (; j < frames; ++j) out[j] = SaturatedOf(layer[j], amount[j]);
}

// An oscillator's LFO on its frames' cutoffs (unless constant) and filter inputs.
struct Modulation {
  const double* lfo;
  const double* unfiltered;
  const double* filterLevel;
  double cutoff;
  double lfoToFilter;
  double lfoToVolume;
  double* cutoffOut;
  double* filterIn;
  int count;
  bool cutoffConstant;
};

// Frames j.. in the lanes of T; answers which inputs are exactly 0.
template <class T>
KV_LANES auto ModulateFrames(const Modulation& m, int j) {
  const T l = SimdLanes::Load<T>(m.lfo + j);
  const T x = SimdLanes::Load<T>(m.unfiltered + j);
  if (!m.cutoffConstant) {
    const T c = m.cutoff * SimdLanes::Load<T>(m.filterLevel + j);
    const T c2 = c + c * l * m.lfoToFilter;
    // Clamp to [0, 1] as selects, in Clamp's order.
    const T zero = SimdLanes::Splat<T>(0.0);
    const T one = SimdLanes::Splat<T>(1.0);
    SimdLanes::Store(m.cutoffOut + j, c2 < zero ? zero : (c2 > one ? one : c2));
  }
  const T in = x + x * l * m.lfoToVolume;
  SimdLanes::Store(m.filterIn + j, in);
  return in == SimdLanes::Splat<T>(0.0);
}

// Whether no filter input is exactly 0, found on the way: the filters' lanes need not look again.
template <class V>
KV_LANES bool ModulationLanes(const Modulation& m) {
  constexpr int kWidth = SimdLanes::kLanes<V>;
  SimdLanes::MaskOf<V> zeros = {};
  bool zero = false;
  int j = 0;
  for (; j + kWidth <= m.count; j += kWidth) zeros |= ModulateFrames<V>(m, j);
  for (; j < m.count; ++j) zero = ModulateFrames<double>(m, j) || zero;
  return !(zero || SimdLanes::AnyLane(zeros));
}

bool ModulationPlain(const Modulation& m) { return ModulationLanes<SimdLanes::V2>(m); }
#if KV_HAS_AVX2
KV_AVX2 bool ModulationAvx2(const Modulation& m) { return ModulationLanes<SimdLanes::V4>(m); }
#endif

void ArctangentPlain(const double* x, double* out, int frames) {
  ArctangentLanes<SimdLanes::V2>(x, out, frames);
}
void SaturationPlain(const double* layer, const double* amount, double* out, int frames) {
  SaturationLanes<SimdLanes::V2>(layer, amount, out, frames);
}
#if KV_HAS_AVX2
KV_AVX2 void ArctangentAvx2(const double* x, double* out, int frames) {
  ArctangentLanes<SimdLanes::V4>(x, out, frames);
}
KV_AVX2 void SaturationAvx2(const double* layer, const double* amount, double* out, int frames) {
  SaturationLanes<SimdLanes::V4>(layer, amount, out, frames);
}
#endif

}  // namespace

double Note::Arctangent(double x) { return ArctangentOf(x); }

void Note::ArctangentRun(const double* x, double* out, int frames) {
  KV_SIMD_LANES(ArctangentPlain, ArctangentAvx2)(x, out, frames);
}

bool Note::RendersInPieces(const StereoBuffer& voiceSum, int frames) const {
  if (frames > static_cast<int>(m_blockSize)) frames = static_cast<int>(m_blockSize);
  if (frames > voiceSum.size) frames = voiceSum.size;
  if (!Values() || frames <= 0) return false;
  return !(IsHeldSilent() && m_releaseFrame < 0);
}

int Note::BeginPieces(const StereoBuffer& voiceSum, int frames) {
  Block& b = m_block;
  // In the note's first block nothing sounds before the note's own frame: its envelopes and its
  // declick start there, so a note sounds the same wherever it falls in the host's block.
  b.first = PieceFirstFrame(voiceSum, frames);
  if (frames > static_cast<int>(m_blockSize)) frames = static_cast<int>(m_blockSize);
  if (frames > voiceSum.size) frames = voiceSum.size;
  b.frames = frames;
  m_noteOnOffset = 0;
  m_framePosition = 0;
  // Past the block's end (a block longer than the announced size) the release starts at once.
  b.releaseFrame = m_releaseFrame < 0 ? -1 : std::min(m_releaseFrame, frames - 1);
  b.fadeFrame = m_fadeFrame < 0 ? -1 : std::min(m_fadeFrame, frames - 1);
  const double* v = Values();
  b.volumeScale = m_velocity * v[Slot::kVolumeEnvelopeVelocity] * v[Slot::kVolumeEnvelopeAmount];
  b.filterScale = m_velocity * v[Slot::kFilterEnvelopeVelocity] * v[Slot::kFilterEnvelopeAmount];
  b.activeCount = 0;
  for (int k = 0; k < kOscillatorCount; ++k) {
    const double* o = v + k * Slot::kOscillatorStride;
    if (!(o[Slot::kOnOff] > 0.5)) continue;
    b.active[b.activeCount++] = {&m_osc[k],
                                 &m_filter[k],
                                 &m_lfo[k],
                                 m_layer[k],
                                 k,
                                 o[Slot::kVolume],
                                 o[Slot::kSaturation],
                                 o[Slot::kPan],
                                 o[Slot::kLfoToPan],
                                 o[Slot::kFilterBalance],
                                 o[Slot::kFilterCutoff],
                                 o[Slot::kFilterResonance],
                                 o[Slot::kLfoToVolume],
                                 o[Slot::kLfoToFilter],
                                 o[Slot::kStartPhase] != 0.5,
                                 o[Slot::kLfoToVolume] != 0.0 || o[Slot::kLfoToTune] != 0.0 ||
                                     o[Slot::kLfoToFilter] != 0.0 || o[Slot::kLfoToPan] != 0.0};
  }
  for (int n = 0; n < b.activeCount; ++n) b.active[n].filter->SetBalanceTarget(b.active[n].balance);
  return b.first;
}

void Note::PreparePiece(int start, int count, Piece& piece, OscFilterLanes& lanes) {
  const Block& b = m_block;
  // The envelopes through the piece. Held (or idle) with the declick done and no release due,
  // a step changes nothing: every frame has the levels of now.
  const bool releaseDue = b.releaseFrame >= start && b.releaseFrame < start + count;
  const bool envelopesSteady =
      !releaseDue && m_volumeEnvelope.IsSteady() && m_filterEnvelope.IsSteady();
  piece.declickDone = m_declickStep >= kDeclickSteps;
  if (envelopesSteady && piece.declickDone) {
    SimdLanes::FillFrames(piece.volumeLevel, count, b.volumeScale * m_volumeEnvelope.Level());
    SimdLanes::FillFrames(piece.filterLevel, count, b.filterScale * m_filterEnvelope.Level());
  } else {
    // The declick's factors are read only while it runs; then the envelopes, each in its own
    // tight loop, up to the release frame and from there.
    if (!piece.declickDone) {
      int j = 0;
      for (; j < count && m_declickStep < kDeclickSteps; ++j)
        piece.declick[j] = m_declickRamp[m_declickStep++];
      SimdLanes::FillFrames(piece.declick + j, count - j, 1.0);
    }
    const int held = releaseDue ? b.releaseFrame - start : count;
    AdsrEnvelope::RunTogether(m_volumeEnvelope, b.volumeScale, piece.volumeLevel,
                              m_filterEnvelope, b.filterScale, piece.filterLevel, held);
    if (releaseDue) {
      ReleaseEnvelopes();
      AdsrEnvelope::RunTogether(m_volumeEnvelope, b.volumeScale, piece.volumeLevel + held,
                                m_filterEnvelope, b.filterScale, piece.filterLevel + held,
                                count - held);
    }
  }

  // Each oscillator's smoothers and LFO; the pans that follow an LFO step together after.
  OnePole* panPoles[kOscillatorCount];
  double* panFollowed[kOscillatorCount];
  int following = 0;
  for (int n = 0; n < b.activeCount; ++n) {
    const Active& a = b.active[n];
    Oscillator& osc = *a.osc;
    double* volume = piece.volume[n];
    double* pan = piece.pan[n];
    // A settled smoother's value holds through the piece: only the first is written.
    piece.volumeSteady[n] = osc.volume.Settled(a.volume);
    if (piece.volumeSteady[n])
      volume[0] = osc.volume.state;
    else
      osc.volume.Run(a.volume, volume, count);
    const double* lfo = kZeros.data();
    piece.panSteady[n] = false;
    if (a.lfoHeard) {
      double* out = piece.lfo[a.index];
      a.lfo->Run(out, count);
      const double centre = a.pan;
      const double lfoToPan = a.lfoToPan;
      SimdLanes::ForFrames(count, [&](int j, auto type) {
        using T = decltype(type);
        SimdLanes::Store(pan + j, centre + 0.5 * SimdLanes::Load<T>(out + j) * lfoToPan);
      });
      panPoles[following] = &osc.pan;
      panFollowed[following++] = pan;
      lfo = out;
    } else {
      // The heard target at l = 0 rather than a.pan alone: the same operations, so both branches
      // give the smoother the bits (signed zeros too) the stored references were made with.
      const double target = a.pan + 0.5 * 0.0 * a.lfoToPan;
      piece.panSteady[n] = osc.pan.Settled(target);
      if (piece.panSteady[n])
        pan[0] = osc.pan.state;
      else
        osc.pan.Run(target, pan, count);
    }
    piece.lfoOut[a.index] = lfo;
  }
  OnePole::FollowTogether(panPoles, panFollowed, following, count);

  // Each oscillator's saturation and cutoff; its filters run with the lanes.
  for (int n = 0; n < b.activeCount; ++n) {
    const Active& a = b.active[n];
    Oscillator& osc = *a.osc;
    double* cutoff = piece.cutoff[n];
    double* filterIn = piece.filterIn[n];
    const double* layer = a.layer + start;
    const double* lfo = piece.lfoOut[a.index];
    // Settled at no saturation: every frame's value is that one and none saturates, so the layer
    // goes to the filters as it is.
    const double* unfiltered = layer;
    if (!osc.saturation.Settled(a.saturation) || osc.saturation.state > 0.0) {
      double saturation[kPieceFrames];
      osc.saturation.Run(a.saturation, saturation, count);
      unfiltered = filterIn;
      KV_SIMD_LANES(SaturationPlain, SaturationAvx2)(layer, saturation, filterIn, count);
    }
    const double cutoffValue = a.cutoff;
    const double lfoToFilter = a.lfoToFilter;
    const double lfoToVolume = a.lfoToVolume;
    // With the filter envelope holding and no LFO heard, every frame has the same cutoff.
    const bool cutoffConstant = envelopesSteady && !a.lfoHeard;
    if (cutoffConstant) {
      const double c = cutoffValue * piece.filterLevel[0];
      // The lane form's operations at l = 0, for the same bits.
      SimdLanes::FillFrames(cutoff, count, Clamp(c + c * 0.0 * lfoToFilter, 0.0, 1.0));
    }
    const Modulation m = {lfo,         unfiltered,  piece.filterLevel, cutoffValue, lfoToFilter,
                          lfoToVolume, cutoff,      filterIn,          count,       cutoffConstant};
    const bool noZero = KV_SIMD_LANES(ModulationPlain, ModulationAvx2)(m);
    lanes.Add(*a.filter, filterIn, cutoff, cutoffConstant, a.resonance, piece.filteredLeft[n],
              piece.filteredRight[n], noZero);
  }
  // Last: the cutoffs keep following the filter envelope through a fade-out.
  if (m_fadeStep > 0.0 || (b.fadeFrame >= start && b.fadeFrame < start + count))
    FadePiece(start, count, piece);
}

void Note::FadePiece(int start, int count, Piece& piece) {
  int j = 0;
  if (m_fadeStep == 0.0) {
    j = m_block.fadeFrame - start;
    StartFade();
  }
  // The gain from the frames left, not from repeated steps: it reaches exactly 0.
  int left = m_fadeFramesLeft;
  for (; j < count; ++j) {
    left = std::max(0, left - 1);
    const double gain = left * m_fadeStep;
    piece.volumeLevel[j] *= gain;
    piece.filterLevel[j] *= gain;
  }
  m_fadeFramesLeft = left;
  if (left == 0) {
    m_volumeEnvelope.Stop();
    m_filterEnvelope.Stop();
  }
}

void Note::FinishPiece(int start, int count, const Piece& piece, StereoBuffer& voiceSum,
                       double* subLayer, double* volumeEnvelopeSum, double* filterEnvelopeSum,
                       double* scopeFeed) {
  const Block& b = m_block;
  double left[kPieceFrames];
  double right[kPieceFrames];
  SimdLanes::FillFrames(left, count, 0.0);
  SimdLanes::FillFrames(right, count, 0.0);
  // Per oscillator: the filters' cross-fade, declick, volume and pan, added to the voice's two
  // sides. Where the balance has settled the cross-fade is made here; where the pan holds, its
  // side is known for the whole piece; where there is no declick, its factor 1 is left out.
  double filtered[kPieceFrames];
  for (int n = 0; n < b.activeCount; ++n) {
    const Active& a = b.active[n];
    const bool settledBalance = a.filter->BalanceSettled();
    OscillatorMix m;
    m.filteredLeft = piece.filteredLeft[n];
    m.filteredRight = piece.filteredRight[n];
    m.filtered = filtered;
    m.balance = a.filter->BalanceState();
    m.leftShare = 1.0 - m.balance;
    if (!settledBalance) a.filter->Blend(m.filteredLeft, m.filteredRight, filtered, count);
    m.volume = piece.volume[n];
    m.pan = piece.pan[n];
    m.declick = piece.declick;
    const bool panLeft = m.pan[0] < 0.5;
    m.nearSide = panLeft ? left : right;
    m.farSide = panLeft ? right : left;
    m.farGain = panLeft ? 2.0 * m.pan[0] : 2.0 - 2.0 * m.pan[0];
    m.left = left;
    m.right = right;
    m.count = count;
    const int flags = (settledBalance ? kMixSettledBalance : 0) |
                      (piece.panSteady[n] ? kMixSteadyPan : 0) |
                      (a.declicked && !piece.declickDone ? kMixDeclicked : 0) |
                      (piece.volumeSteady[n] ? kMixSteadyVolume : 0);
    MixOscillator(m, flags);
  }

  VoiceSum s;
  s.outLeft = voiceSum.left;
  s.outRight = voiceSum.right;
  s.left = left;
  s.right = right;
  s.volumeLevel = piece.volumeLevel;
  s.filterLevel = piece.filterLevel;
  s.subIn = m_layer[kSubLayer];
  s.clickIn = m_layer[kClickLayer];
  s.subLayer = subLayer;
  s.volumeEnvelopeSum = volumeEnvelopeSum;
  s.filterEnvelopeSum = filterEnvelopeSum;
  s.velocity = m_velocity;
  s.start = start;
  s.count = count;
  AddVoiceSum(s);
  if (scopeFeed) {
    // An oscillator that is off feeds 0.
    bool on[kOscillatorCount] = {false, false, false};
    for (int n = 0; n < b.activeCount; ++n) on[b.active[n].index] = true;
    double* feed = scopeFeed + static_cast<std::size_t>(start) * kScopeFeedWidth;
    for (int k = 0; k < kOscillatorCount; ++k) {
      if (on[k]) {
        const double* lfo = piece.lfoOut[k];
        for (int j = 0; j < count; ++j) feed[j * kScopeFeedWidth + k] = lfo[j];
      } else {
        for (int j = 0; j < count; ++j) feed[j * kScopeFeedWidth + k] = 0.0;
      }
    }
  }
}

void Note::EndPieces() {
  const Block& b = m_block;
  for (int n = 0; n < b.activeCount; ++n) {
    if (!b.active[n].lfoHeard) b.active[n].lfo->Advance(b.frames - b.first);
  }
  if (m_releaseFrame >= 0) ReleaseEnvelopes();
  if (m_fadeFrame >= 0) StartFade();
  m_framePosition = 0;
}

void Note::Render(StereoBuffer& voiceSum, double* subLayer, double* volumeEnvelopeSum,
                  double* filterEnvelopeSum, double* scopeFeed, int frames) {
  if (RendersInPieces(voiceSum, frames)) {
    const int first = BeginPieces(voiceSum, frames);
    const int end = m_block.frames;
    Piece piece;
    OscFilterLanes lanes;
    for (int start = first; start < end; start += kPieceFrames) {
      const int count = std::min(kPieceFrames, end - start);
      lanes.Clear();
      PreparePiece(start, count, piece, lanes);
      lanes.Run(count);
      FinishPiece(start, count, piece, voiceSum, subLayer, volumeEnvelopeSum, filterEnvelopeSum,
                  scopeFeed);
    }
    EndPieces();
    return;
  }
  if (frames > static_cast<int>(m_blockSize)) frames = static_cast<int>(m_blockSize);
  if (frames > voiceSum.size) frames = voiceSum.size;
  const int first = m_noteOnOffset < frames ? m_noteOnOffset : (frames > 0 ? frames : 0);
  m_noteOnOffset = 0;
  m_framePosition = 0;
  const double* v = Values();
  // Nothing of the voice is heard here: a fade-out has nothing to fade.
  if (IsFadingOut()) {
    m_volumeEnvelope.Stop();
    m_filterEnvelope.Stop();
  }
  if (!v || frames <= 0) {
    if (m_releaseFrame >= 0) ReleaseEnvelopes();
    return;
  }
  // Held silent: nothing reaches the output; only the filter envelope still feeds its sum.
  const double filterScale =
      m_velocity * v[Slot::kFilterEnvelopeVelocity] * v[Slot::kFilterEnvelopeAmount];
  for (int i = first; i < frames; ++i) {
    if (filterEnvelopeSum) filterEnvelopeSum[i] += filterScale * m_filterEnvelope.Level();
    m_filterEnvelope.NextSample();
  }
}

}  // namespace Quarnholt
