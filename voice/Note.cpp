#include "voice/Note.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <type_traits>
#include <utility>

#include "base/Random.h"
#include "platform/dsp/SimdLanes.h"
#include "voice/OscillatorRun.h"
#include "voice/PitchEnvelope.h"
#include "voice/WaveformProvider.h"

namespace Quarnholt {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kInverseAtanOne = 4.0 / std::numbers::pi;  // 1 / atan(1)
constexpr double kSaturationGain = 7.77;
constexpr double kMinSaturation = 1.0 / 7.77;
constexpr double kArpGlideOnState = 0.442305198;
constexpr double kArpGlideOnTarget = 0.557694802;
constexpr double kMajorChord[3] = {1.0, 1.2599210498948732, 1.4983070768766815};
constexpr double kMinorChord[3] = {1.0, 1.189207115002721, 1.4983070768766815};

// k(31 - k) / 240: from 0 up to exactly 1 in 16 steps, steep at first.
constexpr std::array<double, Note::kDeclickSteps> MakeDeclickRamp() {
  std::array<double, Note::kDeclickSteps> ramp{};
  for (int k = 0; k < Note::kDeclickSteps; ++k) ramp[k] = k * (31.0 - k) / 240.0;
  return ramp;
}
constexpr std::array<double, Note::kDeclickSteps> kDeclickRamp = MakeDeclickRamp();

// The output of an LFO nobody listens to.
constexpr std::array<double, Note::kPieceFrames> kZeros{};

// The declick factor of an oscillator that is not declicked.
constexpr std::array<double, Note::kPieceFrames> kOnes = [] {
  std::array<double, Note::kPieceFrames> ones{};
  for (double& one : ones) one = 1.0;
  return ones;
}();

// The four sampled click transients, synthesised once when the library loads: a falling sine
// sweep under a fast attack and an exponential decay, with a little noise in the brighter ones,
// tapered to silence at the end. Brightest and shortest first; the last is the kick's body click.
struct ClickShape {
  int length;            // samples at 44100 Hz
  double startHz;        // sweep start
  double endHz;          // sweep end
  double sweepSeconds;   // time constant of the fall
  double attackSeconds;  // time constant of the rise
  double decaySeconds;   // time constant of the decay
  double noise;          // share of the noise burst
  double peak;           // largest magnitude of the finished table
  double sign;
};
constexpr ClickShape kClickShapes[Note::kClickTransientCount] = {
    {1460, 5200.0, 900.0, 0.004, 0.00008, 0.006, 0.35, 0.9, 1.0},
    {1953, 3400.0, 420.0, 0.006, 0.0001, 0.009, 0.25, 0.95, 1.0},
    {4174, 1500.0, 150.0, 0.012, 0.0002, 0.022, 0.12, 0.97, 1.0},
    {5030, 700.0, 55.0, 0.018, 0.0003, 0.030, 0.0, 1.0, -1.0},
};
constexpr int kClickTotalLength = 1460 + 1953 + 4174 + 5030;

// The first samples of the brightest and of the body click are fixed; the synthesised shape
// takes over from them over a few samples, so the join makes no step of its own.
struct ClickOnset {
  int transient;
  std::array<double, 3> start;
};
constexpr ClickOnset kClickOnsets[] = {{0, {-0.00678, 0.04291, 0.0488}}, {3, {0.0, -0.01732, -0.03742}}};
constexpr int kClickOnsetBlend = 8;  // samples

struct ClickTables {
  std::array<double, kClickTotalLength> samples{};
  int start[Note::kClickTransientCount] = {};
  int length[Note::kClickTransientCount] = {};
};

ClickTables BuildClickTables() {
  ClickTables t;
  std::uint32_t noiseState = 0x2545F491u;  // a private generator: the shared one stays untouched
  int start = 0;
  for (int k = 0; k < Note::kClickTransientCount; ++k) {
    const ClickShape& c = kClickShapes[k];
    double* out = t.samples.data() + start;
    const int taperStart = c.length - c.length * 15 / 100;
    double phase = 0.0;
    double peak = 0.0;
    for (int n = 0; n < c.length; ++n) {
      const double seconds = n / Note::kClickTableRate;
      const double envelope =
          (1.0 - std::exp(-seconds / c.attackSeconds)) * std::exp(-seconds / c.decaySeconds);
      noiseState = noiseState * 1664525u + 1013904223u;
      const double noise = static_cast<double>(noiseState >> 8) / 8388608.0 - 1.0;
      double x = std::sin(phase) * envelope +
                 c.noise * noise * envelope * std::exp(-seconds / (c.decaySeconds / 3.0));
      if (n >= taperStart) {
        const double u = static_cast<double>(n - taperStart) / (c.length - taperStart);
        x *= 0.5 * (1.0 + std::cos(std::numbers::pi * u));
      }
      out[n] = c.sign * x;
      peak = std::max(peak, std::fabs(x));
      const double hz = c.endHz + (c.startHz - c.endHz) * std::exp(-seconds / c.sweepSeconds);
      phase += kTwoPi * hz / Note::kClickTableRate;
    }
    if (peak > 0.0) {
      const double scale = c.peak / peak;
      for (int n = 0; n < c.length; ++n) out[n] *= scale;
    }
    for (const ClickOnset& onset : kClickOnsets) {
      if (onset.transient != k) continue;
      const int fixed = static_cast<int>(onset.start.size());
      std::copy(onset.start.begin(), onset.start.end(), out);
      const double from = onset.start.back();
      for (int i = 0; i < kClickOnsetBlend; ++i) {
        const double w = (i + 1.0) / (kClickOnsetBlend + 1.0);
        out[fixed + i] = from + w * (out[fixed + i] - from);
      }
    }
    t.start[k] = start;
    t.length[k] = c.length;
    start += c.length;
  }
  return t;
}

const ClickTables kClickTables = BuildClickTables();

inline double ClickAt(int k, std::uint32_t j) {
  return j < static_cast<std::uint32_t>(kClickTables.length[k])
             ? kClickTables.samples[kClickTables.start[k] + j]
             : 0.0;
}

inline double Pow20(double x) {
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double x16 = x4 * x4 * x4 * x4;
  return x16 * x4;
}

inline double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// x - floor(x). Phases plus an increment lie in [0, 2), where the plain form gives the same
// numbers without the library's floor, a call on plain x86-64 and on every voice's frame.
inline double Frac(double x) {
  if (x >= 0.0 && x < 2.0) return x < 1.0 ? x + 0.0 : x - 1.0;
  return x - std::floor(x);
}

}  // namespace

Note::Note() { Reset(); }

Note::~Note() = default;

void Note::Reset() {
  m_declickRamp = kDeclickRamp.data();
  for (int k = 0; k < kOscillatorCount; ++k) {
    Oscillator& osc = m_osc[k];
    m_filter[k].Init();
    osc.volume = OnePole{};
    osc.pan = OnePole{};
    osc.saturation = OnePole{};
    osc.pitchFactor = 1.0;
    osc.tuneFactor = 1.0;
    for (PolyBLEP& b : osc.blep) b.SetShape(PolyBLEP::kSawtooth);
    osc.waveform = 1;
    osc.noiseMode = kNoiseNone;
    osc.polyBlep = true;
    m_lfo[k].SetDepth(1.0);
    m_lfo[k].SetRateRangeHz(20.0);
    m_lfo[k].ResetState();
  }
  m_fm.ResetState();
  m_velocity = 1.0;
  // The envelopes are constructed idle at level 0.
  m_samplesSinceNoteOn = 0;
  m_declickStep = 0;
  m_framePosition = 0;
  m_noteOnOffset = 0;
  m_releaseFrame = -1;
  m_fadeFrame = -1;
  m_fadeFramesLeft = 0;
  m_fadeStep = 0.0;
  m_arpCounter = 0;
  m_arpStepIndex = 0;
  m_arpNextStep = 0;
  m_arpTable = kMajorChord;
  m_chirpStartDelay = std::floor(0.001 * m_sampleRateHz);
  m_chirpLength = std::floor(0.2 * m_sampleRateHz);
}

void Note::SetSampleRate(double hz) {
  if (!(hz > 0.0) || !std::isfinite(hz)) return;
  AudioProcessingUnit::SetSampleRate(hz);
  m_inverseSampleRate = 1.0 / hz;
  m_volumeEnvelope.SetSampleRate(hz);
  m_filterEnvelope.SetSampleRate(hz);
  for (Modulator& lfo : m_lfo) lfo.SetSampleRate(hz);
  m_fm.SetSampleRate(hz);
  m_chirpStartDelay = std::floor(0.001 * hz);
  m_chirpLength = std::floor(0.2 * hz);
  // The sub-oscillator keeps its pitch like the oscillator copies below.
  m_baseIncrement = m_baseFrequencyHz / hz;
  for (int k = 0; k < kOscillatorCount; ++k) {
    m_filter[k].SetSampleRate(hz);
    for (PolyBLEP& b : m_osc[k].blep) {
      b.SetIncrement(b.Increment() * b.SampleRate() / hz);
      b.SetSampleRate(hz);
    }
    for (WaveTableOscillator& t : m_osc[k].table) {
      t.SetIncrement(t.Increment() * t.SampleRate() / hz);
      t.SetSampleRate(hz);
    }
  }
}

void Note::SetBlockSize(int frames) {
  // Exactly the block the host set, larger or smaller than before: the framework never hands
  // a longer one, and 64 voices' layers at the largest block ever seen would hold megabytes.
  if (frames <= 0 || static_cast<std::uint32_t>(frames) == m_blockSize) return;
  m_blockSize = static_cast<std::uint32_t>(frames);
  m_layerStore = std::vector<double>(static_cast<std::size_t>(kLayerCount) * m_blockSize, 0.0);
  for (int layer = 0; layer < kLayerCount; ++layer)
    m_layer[layer] = m_layerStore.data() + static_cast<std::size_t>(layer) * m_blockSize;
  m_clickLayerSilent = true;
}

void Note::SetContext(const VoiceContext& context) {
  m_context = context;
  m_values = context.values;
  m_bendRatio = context.bendRatio;
  for (int k = 0; k < kOscillatorCount; ++k) BindWaveTables(k);
}

void Note::BindWaveTables(int k) {
  Oscillator& osc = m_osc[k];
  if (osc.polyBlep) return;
  const WaveTableSet* set = m_context.waveforms ? &m_context.waveforms->Set(osc.waveform) : nullptr;
  for (WaveTableOscillator& t : osc.table) t.SetWaveTableSet(set);
}

int Note::NoteModeFromValue(double v) {
  const double mode = std::floor(9.0 * v + 0.5);
  return mode >= 0.0 && mode <= 9.0 ? static_cast<int>(mode) : kModeStandard;
}

double Note::BaseFrequencyFor(int mode, int note) {
  const double semitones = (note - 69) / 12.0;
  switch (mode) {
    case kModeOctaveDown:
      return 440.0 * std::pow(2.0, semitones);
    case kModeOctaveUp:
      return 1760.0 * std::pow(2.0, semitones);
    case 3:
      return 39.2;
    case 4:
      return 44.0;
    case 5:
      return 50.0;
    case 6:
      return 56.0;
    case kModeDrumBody:
      return 64.84;
    default:
      return 880.0 * std::pow(2.0, semitones);
  }
}

double Note::StartPhaseFor(double value) { return WrapPhase(value - 0.5); }

std::uint32_t Note::ArpStepSamples(double tempoBpm, double sampleRateHz) {
  const double tempo = tempoBpm > 0.0 && std::isfinite(tempoBpm) ? tempoBpm : kArpFallbackTempo;
  const double samples = std::floor(60.0 / tempo * kArpBeatFraction * sampleRateHz);
  if (!(samples >= 1.0)) return 1;
  return samples < 2147483647.0 ? static_cast<std::uint32_t>(samples) : 2147483647u;
}

double Note::PinkNoise(double s[3]) {
  const double r1 = DrawRandom();
  const double r2 = DrawRandom();
  const double r3 = DrawRandom();
  s[0] = 0.319 * s[0] + 0.681 * r1;
  s[1] = 0.7756 * s[1] + 0.2244 * r2;
  s[2] = 0.9613 * s[2] + 0.0387 * r3;
  return (0.02109238 * s[0] + 0.07113478 * s[1] + 0.68873558 * s[2]) * 6.103701895199438e-5 -
         0.78096274;
}

const double* Note::ClickTransient(int k, int* length) {
  k = k < 0 ? 0 : (k >= kClickTransientCount ? kClickTransientCount - 1 : k);
  if (length) *length = kClickTables.length[k];
  return kClickTables.samples.data() + kClickTables.start[k];
}

const double* Note::DeclickRamp() { return kDeclickRamp.data(); }

namespace {

// Note::Arctangent for one value or two side by side (the same operations lane by lane).
template <typename T>
inline T ArctangentOf(T x) {
  // Reduce |x| to t in [-tan(pi/8), tan(pi/8)] with one division: atan(a) = pi/2 + atan(-1/a)
  // above tan(3pi/8), pi/4 + atan((a-1)/(a+1)) above tan(pi/8). Selects rather than branches,
  // since audio crosses the bounds all the time.
  constexpr double kTanEighthPi = 0.41421356237309503;
  constexpr double kTanThreeEighthsPi = 2.414213562373095;
  T a;
  if constexpr (std::is_same_v<T, double>) {
    a = std::fabs(x);
  } else {
    // fabs: the sign bit cleared, NaN and -0 included.
    using Bits = long long __attribute__((vector_size(16)));
    constexpr long long kMagnitude = 0x7fffffffffffffffLL;
    a = reinterpret_cast<T>(reinterpret_cast<Bits>(x) & Bits{kMagnitude, kMagnitude});
  }
  const auto big = a > kTanThreeEighthsPi;
  const auto mid = a > kTanEighthPi;
  const T numerator = big ? Broadcast<T>(-1.0) : (mid ? a - 1.0 : a);
  const T denominator = big ? a : (mid ? a + 1.0 : Broadcast<T>(1.0));
  const T base = big ? Broadcast<T>(std::numbers::pi / 2.0)
                     : (mid ? Broadcast<T>(std::numbers::pi / 4.0) : Broadcast<T>(0.0));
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

}  // namespace

double Note::Arctangent(double x) { return ArctangentOf(x); }

void Note::ArctangentRun(const double* x, double* out, int frames) {
  ForFrames(frames, [&](int j, auto type) { StoreAs(out + j, ArctangentOf(LoadAs<decltype(type)>(x + j))); });
}

void Note::NoteOn(int note) {
  if (IsSounding()) return;
  m_note = note;
  const double* v = Values();
  const double transpose = v ? v[ProgramSlot::kTransposeRatio] : 1.0;
  m_noteMode = v ? NoteModeFromValue(v[Slot::kNoteMode]) : kModeStandard;
  m_baseFrequencyHz = BaseFrequencyFor(m_noteMode, note);
  m_baseIncrement = m_baseFrequencyHz / m_sampleRateHz;
  m_transposedFrequencyHz = m_baseFrequencyHz * transpose;
  m_fm.SetRateHz(m_transposedFrequencyHz);

  for (int k = 0; k < kOscillatorCount; ++k) {
    Oscillator& osc = m_osc[k];
    const double phase =
        v ? StartPhaseFor(v[k * Slot::kOscillatorStride + Slot::kStartPhase]) : 0.0;
    for (PolyBLEP& b : osc.blep) {
      b.SetPhase(phase);
      b.SetIncrement(m_transposedFrequencyHz / b.SampleRate());
    }
    for (WaveTableOscillator& t : osc.table) {
      t.SetPhase(phase);
      t.SetIncrement(m_transposedFrequencyHz / t.SampleRate());
    }
  }

  m_arpStepIndex = 0;
  m_arpCounter = 0;
  m_arpTarget = 1.0;
  m_arpTable = m_noteMode == kModeArpMinor ? kMinorChord : kMajorChord;
  const double tempo = m_context.hostTempo ? m_context.hostTempo(m_context.plugin) : 0.0;
  m_arpStepLength = ArpStepSamples(tempo, m_sampleRateHz);
  m_arpNextStep = m_arpStepLength;
}

void Note::Trigger(int note, int velocity, int offset) {
  NoteOn(note);
  m_volumeEnvelope.Start();
  m_filterEnvelope.Start();
  m_noteOnOffset = offset > 0 ? offset : 0;
  m_releaseFrame = -1;
  m_fadeFrame = -1;
  m_fadeFramesLeft = 0;
  m_fadeStep = 0.0;
  m_samplesSinceNoteOn = 0;
  m_declickStep = 0;
  m_framePosition = 0;
  ResetPhases();
  std::fill(m_layerStore.begin(), m_layerStore.end(), 0.0);
  m_clickLayerSilent = true;
  UpdatePitch(1.0);
  for (Modulator& lfo : m_lfo) lfo.ResetState();
  m_fm.ResetState();
  for (OscFilterUnit& f : m_filter) f.ResetFilters();
  m_velocity = velocity / 127.0;
}

void Note::Release() {
  // The envelopes step in Render, once per block; the release waits there for its own frame, so
  // a note lasts as long whatever the host's block size. A second note off keeps the first.
  if (m_releaseFrame < 0) m_releaseFrame = static_cast<int>(m_noteOnOffset + m_framePosition);
}

void Note::ReleaseEnvelopes() {
  m_volumeEnvelope.Release();
  m_filterEnvelope.Release();
  m_releaseFrame = -1;
}

void Note::FadeOut() {
  // Like a note off, it waits in Render for its own frame; a fade under way goes on as it is.
  if (!IsFadingOut()) m_fadeFrame = static_cast<int>(m_noteOnOffset + m_framePosition);
}

void Note::StartFade() {
  const double frames = std::max(1.0, std::floor(kFadeOutSeconds * m_sampleRateHz));
  m_fadeFrame = -1;
  m_fadeFramesLeft = static_cast<int>(frames);
  m_fadeStep = 1.0 / frames;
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

void Note::ResetPhases() {
  m_subPhase = 0.0;
  m_chirpPhase = 0.0;
}

void Note::SetOscillatorWaveform(int oscillator, double v) {
  const int k = Index(oscillator);
  Oscillator& osc = m_osc[k];
  const int w = WaveformNumberFromValue(v);
  osc.waveform = w;
  osc.polyBlep = w < kPolyBlepWaveformCount;
  if (osc.polyBlep) {
    const PolyBlepWaveform& shape = kPolyBlepWaveforms[w];
    for (PolyBLEP& b : osc.blep) {
      b.SetShape(shape.shape);
      b.SetPulseWidth(shape.pulseWidth);
      b.SetOutputOffset(shape.outputOffset);
    }
  } else {
    BindWaveTables(k);
  }
  osc.noiseMode = w == WaveformProvider::kWhiteNoise
                      ? kNoiseWhite
                      : (w == WaveformProvider::kPinkNoise ? kNoisePink : kNoiseNone);
}

void Note::SetPitchFactor(int oscillator, double factor) {
  m_osc[Index(oscillator)].pitchFactor = factor;
}

void Note::SetTuneFactor(int oscillator, double factor) {
  m_osc[Index(oscillator)].tuneFactor = factor;
}

void Note::SetFilterTypeLeft(int oscillator, double v) {
  m_filter[Index(oscillator)].SetTypeLeft(v);
}

void Note::SetFilterTypeRight(int oscillator, double v) {
  m_filter[Index(oscillator)].SetTypeRight(v);
}

void Note::SetUnisonCopies(std::uint16_t copies) {
  m_unisonCopies = copies < 1 ? 1 : (copies > kMaxUnisonCopies ? kMaxUnisonCopies : copies);
}

void Note::SetUnisonDetune(double amount) {
  m_unisonDetune = amount;
  m_detuneDivisor = 1.0 / (1.0 + kSemitoneStep * amount);
}

void Note::SetLfoWaveform(int lfo, double v) {
  const double w = std::floor(4.0 * v + 0.5);
  const int mode = w >= 0.0 && w <= 4.0 ? static_cast<int>(w) : 0;
  Modulator& m = m_lfo[Index(lfo)];
  m.SetShape(Modulator::kShapeSine);
  m.SetPolarity(mode);
  m.SetScale(mode == 4 ? -1.0 : 1.0);
}

void Note::SetLfoRate(int lfo, double v) { m_lfo[Index(lfo)].SetNormalisedRate(v); }

void Note::ApplyGlobalTranspose() {
  const double* v = Values();
  m_transposedFrequencyHz = (v ? v[ProgramSlot::kTransposeRatio] : 1.0) * m_baseFrequencyHz;
  m_fm.SetRateHz(m_transposedFrequencyHz);
}

inline double Note::GenerateOscillator(Oscillator& osc) {
  switch (osc.noiseMode) {
    case kNoiseWhite:
      return 2.0 * DrawRandom() / static_cast<double>(kRandomMax) - 1.0;
    case kNoisePink:
      return PinkNoise(osc.pink);
    default:
      break;
  }
  double sum;
  if (osc.polyBlep) {
    PolyBLEP& a = osc.blep[0];
    sum = a.GetValue() + a.OutputOffset();
    a.AdvancePhase();
    if (m_unisonCopies > 1) {
      PolyBLEP& b = osc.blep[1];
      sum = 0.5 * (sum + b.GetValue() + b.OutputOffset());
      b.AdvancePhase();
    }
  } else {
    sum = osc.table[0].Read();
    if (m_unisonCopies > 1) sum = 0.5 * (sum + osc.table[1].Read());
  }
  return sum;
}

double Note::ClickSample(double a) {
  const double s = static_cast<double>(m_samplesSinceNoteOn);
  // Position in the transients; anything past the longest one reads as silence.
  const double position = s * kClickTableRate / m_sampleRateHz;
  const std::uint32_t j = position < 8192.0 ? static_cast<std::uint32_t>(position) : 8192u;
  double w0 = 0.0;
  double w1 = 0.0;
  double w2 = 0.0;
  double w3 = 0.0;
  double w4 = 0.0;
  if (a <= 0.2) {
    w0 = 5.0 * a;
  } else if (a <= 0.4) {
    w1 = 5.0 * (a - 0.2);
    w0 = 1.0 - w1;
  } else if (a <= 0.6) {
    w2 = 5.0 * (a - 0.4);
    w1 = 1.0 - w2;
  } else if (a <= 0.8) {
    w3 = 5.0 * (a - 0.6);
    w2 = 1.0 - w3;
  } else {
    w4 = 5.0 * (a - 0.8);
    w3 = 1.0 - w4;
    w0 = w4 * w4;
  }
  double chirp = 0.0;
  if (s > m_chirpStartDelay && s < m_chirpStartDelay + m_chirpLength) {
    const double e = Pow20(1.0 - (s - m_chirpStartDelay) / m_chirpLength);
    // The sine is needed only when the chirp is heard; its phase runs on regardless.
    if (w0 != 0.0) chirp = std::sin(m_chirpPhase) * e * w0 * a;
    m_chirpPhase += Pow20(e);
  }
  double transients = 0.0;
  if (w1 != 0.0) transients += w1 * ClickAt(0, j);
  if (w2 != 0.0) transients += w2 * ClickAt(1, j);
  if (w3 != 0.0) transients += w3 * ClickAt(2, j);
  if (w4 != 0.0) transients += w4 * ClickAt(3, j);
  return chirp - a * transients;
}

void Note::Tick() { TickWithBend(m_bendRatio ? *m_bendRatio : 1.0); }

void Note::TickFrames(const double* bendRatios, int frames, bool steadyBend) {
  while (frames > 0) {
    const int chunk = frames < kTickChunk ? frames : kTickChunk;
    if (!TickChunk(bendRatios, chunk, steadyBend)) {
      for (int f = 0; f < chunk; ++f) TickWithBend(bendRatios[f]);
    }
    bendRatios += chunk;
    frames -= chunk;
  }
}

void Note::TickFramesTogether(Note* const* voices, int count, const double* bendRatios, int frames,
                              bool steadyBend, TickPlan* plans) {
  static_assert(TickPlan::kChains == OscillatorRun::kMaxChains &&
                TickPlan::kFrames == OscillatorRun::kMaxFrames && kTickChunk <= TickPlan::kFrames);
  constexpr int kMaxTogether = 4;
  if (count > kMaxTogether) count = kMaxTogether;
  while (frames > 0) {
    const int chunk = frames < kTickChunk ? frames : kTickChunk;
    bool begun[kMaxTogether];
    bool together = count == OscillatorRun::AcrossLanes();
    for (int g = 0; g < count; ++g) {
      begun[g] = voices[g]->BeginChunk(bendRatios, chunk, steadyBend, plans[g]);
      if (!begun[g]) {
        for (int f = 0; f < chunk; ++f) voices[g]->TickWithBend(bendRatios[f]);
      }
      together = together && begun[g] && plans[g].allSteady && plans[g].chains > 0 &&
                 plans[g].chains == plans[0].chains;
    }
    if (together) {
      double* phases[kMaxTogether];
      const double* increments[kMaxTogether];
      double (*out[kMaxTogether])[OscillatorRun::kMaxFrames];
      for (int g = 0; g < count; ++g) {
        phases[g] = plans[g].chainPhase;
        increments[g] = plans[g].steadyIncrement;
        out[g] = plans[g].phase;
      }
      OscillatorRun::SteadyPhasesAcross(plans[0].chains, phases, increments, out, chunk);
    } else {
      for (int g = 0; g < count; ++g)
        if (begun[g]) RunChunkPhases(plans[g]);
    }
    for (int g = 0; g < count; ++g)
      if (begun[g]) voices[g]->FinishChunk(plans[g]);
    bendRatios += chunk;
    frames -= chunk;
  }
}

// The sub-oscillator's layer from its phases before each frame: silence when its amount is 0.
void Note::SubLayer(bool sounding, const double* phases, int frames, double* out) {
  if (!sounding) {
    std::fill(out, out + frames, 0.0);
    return;
  }
  bool inRange = true;
  for (int f = 0; f < frames; ++f) inRange &= phases[f] >= 0.0 && phases[f] < 1.0;
  if (inRange) {
    OscillatorRun::Sine(phases, frames, out);
  } else {
    for (int f = 0; f < frames; ++f) out[f] = Modulator::SineOfCycles(phases[f]);
  }
}

// The same numbers as Tick frame by frame: the pitch of each frame depends on nothing an
// oscillator does, so all frames' pitches come first; then every oscillator copy's increments,
// the phase recurrences of all copies side by side, and the values of all frames at once from
// the stored phases (OscillatorRun). A copy outside the ranges where the lanes give the one-frame
// numbers runs frame by frame instead.
bool Note::TickChunk(const double* bendRatios, int frames, bool steadyBend) {
  TickPlan plan;
  if (!BeginChunk(bendRatios, frames, steadyBend, plan)) return false;
  RunChunkPhases(plan);
  FinishChunk(plan);
  return true;
}

bool Note::BeginChunk(const double* bendRatios, int frames, bool steadyBend, TickPlan& plan) {
  const double* v = Values();
  if (m_bypassed || !v || !m_context.waveforms || IsHeldSilent() || DrawsNoise()) return false;
  const std::uint32_t index = static_cast<std::uint32_t>(m_noteOnOffset) + m_framePosition;
  const std::uint32_t count = static_cast<std::uint32_t>(frames);
  // Only the last frame may wrap the frame position.
  if (index + count > m_blockSize || m_framePosition + count > m_blockSize) return false;

  static_assert(kTickChunk <= OscillatorRun::kMaxFrames);
  auto& increment = plan.increment;
  double* chainPhase = plan.chainPhase;
  double* steadyIncrement = plan.steadyIncrement;
  bool* steady = plan.steady;
  int chains = 0;
  double scale[kTickChunk];
  double subPhase[kTickChunk];
  const PitchEnvelope* env = m_context.pitchEnvelope;
  const bool sub = v[Slot::kSubAmount] > 0.0;
  const double click = v[Slot::kSubClick];
  double* subOut = m_layer[kSubLayer] + index;
  double* clickOut = m_layer[kClickLayer] + index;

  if (click > 0.0) {
    m_clickLayerSilent = false;
    for (int f = 0; f < frames; ++f) {
      clickOut[f] = ClickSample(click);
      ++m_samplesSinceNoteOn;
    }
    m_samplesSinceNoteOn -= count;
  } else if (!m_clickLayerSilent) {
    // Once the whole layer holds zeros it keeps them until a click is written: no chunk needs to
    // write them again.
    std::fill(m_layer[kClickLayer], m_layer[kClickLayer] + m_blockSize, 0.0);
    m_clickLayerSilent = true;
  }
  // The times of the chunk's frames rise (unless the count wraps), so an envelope at rest at the
  // first stays there.
  const double firstTime = m_samplesSinceNoteOn / m_sampleRateHz;
  const bool arpeggio = m_noteMode == kModeArpMajor || m_noteMode == kModeArpMinor;
  const bool restingPitch = !arpeggio && m_fm.IsStopped() &&
                            m_samplesSinceNoteOn <= UINT32_MAX - count &&
                            (!env || env->RestsFrom(firstTime));
  bool subChain = false;
  bool scaleKnown = false;  // scaleLowest and scaleHighest below already hold the bounds
  double steadyScale = 0.0;  // with a steady bend: every frame's scale, not yet written out
  bool scaleFilled = true;
  double scaleLowest = 0.0;
  double scaleHighest = 0.0;
  if (restingPitch) {
    const double pitchFactor = env ? env->Value(firstTime) : 1.0;
    const double transpose = v[ProgramSlot::kTransposeRatio];
    const double fm = 1.0 + kFmScale * m_fm.Tick();
    const double arp = 1.0;
    const double subFactor = arp * fm;
    double* subIncrement = increment[0];
    const double pitchTranspose = pitchFactor * transpose;
    const double subBase = m_baseIncrement * pitchFactor * transpose;
    const bool subFm = v[Slot::kSubToFm] != 0.0;
    double lowest = 0.0;
    double highest = 0.0;
    bool subBounded = false;
    if (steadyBend) {
      // One frame's pitch serves all: StepPitch's operations on the one bend ratio.
      const double bend = bendRatios[0];
      const double frameScale =
          m_transposedFrequencyHz * (pitchTranspose * bend * arp * fm) * m_inverseSampleRate;
      double subStep = subBase * bend;
      if (subFm) subStep = subStep * subFactor;
      // The arrays are filled only where something reads them frame by frame (FillScale).
      scale[0] = frameScale;
      scale[frames - 1] = frameScale;
      steadyScale = frameScale;
      scaleKnown = true;
      scaleFilled = false;
      scaleLowest = scaleHighest = frameScale;
      lowest = highest = subStep;
      subBounded = subStep == subStep;
      if (!(m_subPhase >= 0.0 && m_subPhase < 1.0 && subBounded && lowest > 0.0 && highest < 1.0))
        std::fill(subIncrement, subIncrement + frames, subStep);
    } else {
      OscillatorRun::RestingPitch(bendRatios, frames, pitchTranspose, arp, fm,
                                  m_transposedFrequencyHz, m_inverseSampleRate, subBase,
                                  subFm ? &subFactor : nullptr, scale, subIncrement);
      subBounded = OscillatorRun::Bounds(subIncrement, frames, &lowest, &highest);
    }
    subChain = m_subPhase >= 0.0 && m_subPhase < 1.0 && subBounded && lowest > 0.0 &&
               highest < 1.0;
    if (subChain) {
      steady[chains] = lowest == highest;
      steadyIncrement[chains] = lowest;
      chainPhase[chains++] = m_subPhase;
    } else {
      for (int f = 0; f < frames; ++f) {
        subPhase[f] = m_subPhase;
        m_subPhase = Frac(m_subPhase + subIncrement[f]);
      }
    }
    m_samplesSinceNoteOn += count;
  } else {
    for (int f = 0; f < frames; ++f) {
      subPhase[f] = m_subPhase;
      scale[f] = StepPitch(env ? env->Value(m_samplesSinceNoteOn / m_sampleRateHz) : 1.0, bendRatios[f]);
      ++m_samplesSinceNoteOn;
    }
  }
  if (!subChain) SubLayer(sub, subPhase, frames, subOut);

  // Frame f reads and advances with the increment set after frame f - 1. The increments of
  // frames 1.. are the scales times positive factors, and a product with a positive factor
  // keeps the order of its inputs: their bounds come from the scales' bounds.
  const auto fillScale = [&]() -> const double* {
    if (!scaleFilled) std::fill(scale, scale + frames, steadyScale);
    scaleFilled = true;
    return scale;
  };
  const bool scaleBounded =
      frames < 2 || (scaleKnown ? scaleLowest == scaleLowest
                                : OscillatorRun::Bounds(scale, frames - 1, &scaleLowest,
                                                        &scaleHighest));
  int* firstSlot = plan.firstSlot;
  for (int k = 0; k < kOscillatorCount; ++k) firstSlot[k] = -1;
  const bool unison = m_unisonCopies > 1;
  const int copies = unison ? 2 : 1;
  double* lfoTune = plan.lfoTune;
  for (int k = 0; k < kOscillatorCount; ++k) {
    Oscillator& osc = m_osc[k];
    const double* o = v + k * Slot::kOscillatorStride;
    lfoTune[k] = LfoTune(k);
    double* out = m_layer[k] + index;
    if (!(o[Slot::kOnOff] > 0.5 && o[Slot::kVolume] > 0.0)) {
      // A layer that is not generated holds silence, never an older block.
      std::fill(out, out + frames, 0.0);
      continue;
    }
    // The next two slots; given back at once if the oscillator runs frame by frame.
    double* a = increment[chains];
    double* b = increment[chains + 1];
    a[0] = osc.polyBlep ? osc.blep[0].Increment() : osc.table[0].Increment();
    b[0] = osc.polyBlep ? osc.blep[1].Increment() : osc.table[1].Increment();
    bool steadyCopies = frames < 2;
    if (restingPitch && scaleBounded && frames >= 2 && scaleLowest == scaleHighest) {
      const double first = scale[0] * osc.pitchFactor * osc.tuneFactor * lfoTune[k];
      steadyCopies = a[0] == first && (!unison || b[0] == first * m_detuneDivisor);
    }
    // Bounds of each copy's increments; only for positive factors (NaN fails every test).
    bool fits = scaleBounded && osc.pitchFactor > 0.0 && osc.tuneFactor > 0.0 && lfoTune[k] > 0.0 &&
                m_detuneDivisor > 0.0;
    double lowest[kMaxUnisonCopies] = {a[0], b[0]};
    double highest[kMaxUnisonCopies] = {a[0], b[0]};
    if (fits && frames > 1) {
      const double lo = scaleLowest * osc.pitchFactor * osc.tuneFactor * lfoTune[k];
      const double hi = scaleHighest * osc.pitchFactor * osc.tuneFactor * lfoTune[k];
      lowest[0] = std::min(lowest[0], lo);
      highest[0] = std::max(highest[0], hi);
      lowest[1] = std::min(lowest[1], lo * m_detuneDivisor);
      highest[1] = std::max(highest[1], hi * m_detuneDivisor);
    }
    for (int c = 0; c < copies && fits; ++c) {
      const double p = osc.polyBlep ? osc.blep[c].Phase() : osc.table[c].Phase();
      fits = p >= 0.0 && p < 1.0 && lowest[c] > 0.0;
      if (osc.polyBlep) {
        const PolyBLEP& copy = osc.blep[c];
        fits = fits && copy.Shape() == osc.blep[0].Shape() && highest[c] < 0.25 &&
               OscillatorRun::HasLanes(copy.Shape(), copy.PulseWidth());
      } else {
        const WaveTableOscillator& copy = osc.table[c];
        fits = fits && highest[c] < 1.0 && copy.KeepsTable(lowest[c], highest[c]);
        if (fits) {
          const std::uint32_t length = copy.WaveTables()->TableAt(copy.TableIndex()).length;
          fits = length > 0 && (length & (length - 1)) == 0;
        }
      }
    }
    if (fits) {
      firstSlot[k] = chains;
      if (!steadyCopies)
        OscillatorRun::Increments(fillScale(), frames, osc.pitchFactor, osc.tuneFactor, lfoTune[k],
                                  m_detuneDivisor, a, b);
      for (int c = 0; c < copies; ++c) {
        steady[chains] = steadyCopies;
        steadyIncrement[chains] = increment[chains][0];
        chainPhase[chains++] = osc.polyBlep ? osc.blep[c].Phase() : osc.table[c].Phase();
      }
      continue;
    }
    OscillatorRun::Increments(fillScale(), frames, osc.pitchFactor, osc.tuneFactor, lfoTune[k],
                              m_detuneDivisor, a, b);
    // Frame by frame through the objects, as Tick runs them.
    for (int f = 0; f < frames; ++f) {
      double sum;
      if (osc.polyBlep) {
        PolyBLEP& x = osc.blep[0];
        PolyBLEP& y = osc.blep[1];
        x.SetIncrement(a[f]);
        y.SetIncrement(b[f]);
        sum = x.GetValue() + x.OutputOffset();
        x.AdvancePhase();
        if (unison) {
          sum = 0.5 * (sum + y.GetValue() + y.OutputOffset());
          y.AdvancePhase();
        }
      } else {
        WaveTableOscillator& x = osc.table[0];
        WaveTableOscillator& y = osc.table[1];
        x.SetIncrement(a[f]);
        y.SetIncrement(b[f]);
        sum = x.Read();
        if (unison) sum = 0.5 * (sum + y.Read());
      }
      out[f] = sum;
    }
  }

  bool allSteady = true;
  for (int c = 0; c < chains; ++c) allSteady = allSteady && steady[c];
  plan.allSteady = allSteady;
  plan.chains = chains;
  plan.frames = frames;
  plan.index = index;
  plan.copies = copies;
  plan.subChain = subChain;
  plan.sub = sub;
  plan.lastScale = scale[frames - 1];
  return true;
}

void Note::RunChunkPhases(TickPlan& plan) {
  const int chains = plan.chains;
  const int frames = plan.frames;
  if (plan.allSteady) {
    OscillatorRun::SteadyPhases(chains, plan.chainPhase, plan.steadyIncrement, plan.phase, frames);
  } else {
    for (int c = 0; c < chains; ++c) {
      if (plan.steady[c])
        std::fill(plan.increment[c], plan.increment[c] + frames, plan.steadyIncrement[c]);
    }
    OscillatorRun::Phases(chains, plan.chainPhase, plan.increment, plan.phase, frames);
  }
}

void Note::FinishChunk(TickPlan& plan) {
  const int frames = plan.frames;
  const std::uint32_t index = plan.index;
  const std::uint32_t count = static_cast<std::uint32_t>(frames);
  const int copies = plan.copies;
  const auto& phase = plan.phase;
  const auto& increment = plan.increment;
  const double* chainPhase = plan.chainPhase;
  const bool* steady = plan.steady;
  const int* firstSlot = plan.firstSlot;
  const double* lfoTune = plan.lfoTune;
  double* subOut = m_layer[kSubLayer] + index;
  if (plan.subChain) {
    m_subPhase = chainPhase[0];
    if (plan.sub) {
      OscillatorRun::Sine(phase[0], frames, subOut);  // the chain's phases lie in [0, 1)
    } else {
      std::fill(subOut, subOut + frames, 0.0);
    }
  }
  for (int k = 0; k < kOscillatorCount; ++k) {
    Oscillator& osc = m_osc[k];
    const int first = firstSlot[k];
    if (first >= 0) {
      double* out = m_layer[k] + index;
      for (int c = 0; c < copies; ++c) {
        const int slot = first + c;
        if (osc.polyBlep) {
          PolyBLEP& copy = osc.blep[c];
          OscillatorRun::PolyBlep(copy.Shape(), phase[slot], increment[slot], steady[slot], frames,
                                  copy.Amplitude(), copy.PulseWidth(), copy.OutputOffset(), c > 0,
                                  out);
          copy.SetPhase(chainPhase[slot]);
        } else {
          WaveTableOscillator& copy = osc.table[c];
          const WaveTableSet::Table& t = copy.WaveTables()->TableAt(copy.TableIndex());
          OscillatorRun::Table(t.samples.get(), t.length, phase[slot], frames, c > 0, out);
          copy.SetPhase(chainPhase[slot]);
        }
      }
    }
    SetIncrements(osc, plan.lastScale * osc.pitchFactor * osc.tuneFactor * lfoTune[k]);
  }
  m_framePosition += count;
  if (m_framePosition >= m_blockSize) m_framePosition = 0;
}

inline void Note::TickWithBend(double bendRatio) {
  const double* v = Values();
  if (m_bypassed || !v || !m_context.waveforms) return;
  if (!IsHeldSilent()) {
    const std::uint32_t index = static_cast<std::uint32_t>(m_noteOnOffset) + m_framePosition;
    // A host block longer than the announced block size finds no room; nothing is written.
    if (index < m_blockSize) {
      for (int k = 0; k < kOscillatorCount; ++k) {
        const double* o = v + k * Slot::kOscillatorStride;
        // A layer that is not generated holds silence, never an older block.
        m_layer[k][index] =
            o[Slot::kOnOff] > 0.5 && o[Slot::kVolume] > 0.0 ? GenerateOscillator(m_osc[k]) : 0.0;
      }
      m_layer[kSubLayer][index] =
          v[Slot::kSubAmount] > 0.0 ? Modulator::SineOfCycles(m_subPhase) : 0.0;
      const double click = v[Slot::kSubClick];
      if (click > 0.0) {
        m_layer[kClickLayer][index] = ClickSample(click);
        m_clickLayerSilent = false;
      } else {
        m_layer[kClickLayer][index] = 0.0;
      }
    }
    const PitchEnvelope* env = m_context.pitchEnvelope;
    UpdatePitchWithBend(env ? env->Value(m_samplesSinceNoteOn / m_sampleRateHz) : 1.0, bendRatio);
  }
  ++m_samplesSinceNoteOn;
  if (++m_framePosition >= m_blockSize) m_framePosition = 0;
}

void Note::UpdatePitch(double pitchFactor) {
  UpdatePitchWithBend(pitchFactor, m_bendRatio ? *m_bendRatio : 1.0);
}

inline void Note::UpdatePitchWithBend(double pitchFactor, double bend) {
  const double incrementScale = StepPitch(pitchFactor, bend);
  for (int k = 0; k < kOscillatorCount; ++k) {
    Oscillator& osc = m_osc[k];
    SetIncrements(osc, incrementScale * osc.pitchFactor * osc.tuneFactor * LfoTune(k));
  }
}

inline double Note::LfoTune(int k) const {
  const double* v = Values();
  if (!v) return 1.0;
  const double x = v[k * Slot::kOscillatorStride + Slot::kLfoToTune] * m_lfo[k].Output();
  if (x == 0.0) return 1.0;
  return x >= 0.0 ? 1.0 + x * kSemitoneStep : 1.0 / (1.0 - x * kSemitoneStep);
}

inline double Note::StepPitch(double pitchFactor, double bend) {
  const double* v = Values();
  const double transpose = v ? v[ProgramSlot::kTransposeRatio] : 1.0;

  const double fm = 1.0 + kFmScale * m_fm.Tick();

  double arp = 1.0;
  if (m_noteMode == kModeArpMajor || m_noteMode == kModeArpMinor) {
    if (m_arpCounter > m_arpNextStep) {
      m_arpNextStep += m_arpStepLength;
      m_arpStepIndex = m_arpStepIndex == 2 ? 0 : m_arpStepIndex + 1;
      m_arpTarget = m_arpTable[m_arpStepIndex];
    }
    ++m_arpCounter;
    m_arpGlide = kArpGlideOnTarget * m_arpTarget + kArpGlideOnState * m_arpGlide;
    arp = m_arpGlide;
  }

  const double common = pitchFactor * transpose * bend * arp * fm;
  double sub = m_baseIncrement * pitchFactor * transpose * bend;
  if (v && v[Slot::kSubToFm] != 0.0) sub *= arp * fm;
  m_subPhase = Frac(m_subPhase + sub);
  return m_transposedFrequencyHz * common * m_inverseSampleRate;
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
    FillFrames(piece.volumeLevel, count, b.volumeScale * m_volumeEnvelope.Level());
    FillFrames(piece.filterLevel, count, b.filterScale * m_filterEnvelope.Level());
  } else {
    for (int j = 0; j < count; ++j) {
      if (start + j == b.releaseFrame) ReleaseEnvelopes();
      piece.declick[j] = 1.0;
      if (m_declickStep < kDeclickSteps) {
        piece.declick[j] = m_declickRamp[m_declickStep];
        ++m_declickStep;
      }
      piece.volumeLevel[j] = b.volumeScale * m_volumeEnvelope.Level();
      piece.filterLevel[j] = b.filterScale * m_filterEnvelope.Level();
      m_volumeEnvelope.NextSample();
      m_filterEnvelope.NextSample();
    }
  }

  // Each oscillator's smoothers, LFO, saturation and cutoff; its filters run with the lanes.
  for (int n = 0; n < b.activeCount; ++n) {
    const Active& a = b.active[n];
    Oscillator& osc = *a.osc;
    double* volume = piece.volume[n];
    double* pan = piece.pan[n];
    double* cutoff = piece.cutoff[n];
    double* filterIn = piece.filterIn[n];
    const double* layer = a.layer + start;
    // A settled smoother's value holds through the piece: only the first is written.
    piece.volumeSteady[n] = osc.volume.IsSettled(a.volume);
    if (piece.volumeSteady[n])
      volume[0] = osc.volume.state;
    else
      osc.volume.Run(a.volume, volume, count);
    const double* lfo = kZeros.data();
    piece.panSteady[n] = false;
    if (a.lfoHeard) {
      double* out = piece.lfo[a.index];
      for (int j = 0; j < count; ++j) {
        const double l = a.lfo->Tick();
        out[j] = l;
        pan[j] = osc.pan.Next(a.pan + 0.5 * l * a.lfoToPan);
      }
      lfo = out;
    } else {
      const double target = a.pan + 0.5 * 0.0 * a.lfoToPan;
      piece.panSteady[n] = osc.pan.IsSettled(target);
      if (piece.panSteady[n])
        pan[0] = osc.pan.state;
      else
        osc.pan.Run(target, pan, count);
    }
    piece.lfoOut[a.index] = lfo;
    // Settled at no saturation: every frame's value is that one and none saturates, so the layer
    // goes to the filters as it is.
    const double* unfiltered = layer;
    if (!osc.saturation.IsSettled(a.saturation) || osc.saturation.state > 0.0) {
      double saturation[kPieceFrames];
      osc.saturation.Run(a.saturation, saturation, count);
      unfiltered = filterIn;
      // Every frame saturated, two at a time; a frame without saturation keeps its x.
      double arctangent[kPieceFrames];
      ArctangentRun(layer, arctangent, count);
      ForFrames(count, [&](int j, auto type) {
        using T = decltype(type);
        const T x = LoadAs<T>(layer + j);
        const T amount = LoadAs<T>(saturation + j);
        const T atLeast =
            Broadcast<T>(kMinSaturation) < amount ? amount : Broadcast<T>(kMinSaturation);
        const T shaped = LoadAs<T>(arctangent + j) * kInverseAtanOne * atLeast * kSaturationGain;
        const T clamped = shaped < Broadcast<T>(-1.0)
                              ? Broadcast<T>(-1.0)
                              : (shaped > Broadcast<T>(1.0) ? Broadcast<T>(1.0) : shaped);
        StoreAs(filterIn + j, amount > Broadcast<T>(0.0) ? clamped : x);
      });
    }
    const double cutoffValue = a.cutoff;
    const double lfoToFilter = a.lfoToFilter;
    const double lfoToVolume = a.lfoToVolume;
    // With the filter envelope holding and no LFO heard, every frame has the same cutoff.
    const bool cutoffConstant = envelopesSteady && !a.lfoHeard;
    if (cutoffConstant) {
      const double c = cutoffValue * piece.filterLevel[0];
      FillFrames(cutoff, count, Clamp(c + c * 0.0 * lfoToFilter, 0.0, 1.0));
    }
    // Whether some filter input is exactly 0, found on the way: the lanes need not look again.
    Double2 zeros{0.0, 0.0};
    ForFrames(count, [&](int j, auto type) {
      using T = decltype(type);
      const T l = LoadAs<T>(lfo + j);
      const T x = LoadAs<T>(unfiltered + j);
      if (!cutoffConstant) {
        const T c = cutoffValue * LoadAs<T>(piece.filterLevel + j);
        const T m = c + c * l * lfoToFilter;
        // Clamp to [0, 1] as selects, in Clamp's order.
        const T zero = Broadcast<T>(0.0);
        const T one = Broadcast<T>(1.0);
        StoreAs(cutoff + j, m < zero ? zero : (m > one ? one : m));
      }
      const T in = x + x * l * lfoToVolume;
      StoreAs(filterIn + j, in);
      if constexpr (std::is_same_v<T, double>)
        zeros[0] += in == 0.0 ? 1.0 : 0.0;
      else
        zeros += in == Broadcast<T>(0.0) ? Broadcast<T>(1.0) : Broadcast<T>(0.0);
    });
    lanes.Add(*a.filter, filterIn, cutoff, cutoffConstant, a.resonance, piece.filteredLeft[n],
              piece.filteredRight[n], zeros[0] + zeros[1] == 0.0);
  }
  // Last: the cutoffs keep following the filter envelope through a fade-out.
  if (m_fadeStep > 0.0 || (b.fadeFrame >= start && b.fadeFrame < start + count))
    FadePiece(start, count, piece);
}

namespace {

// FinishPiece's frame loops, written once for a lane type T (double for a last odd frame, two
// doubles in SSE2, four in AVX2 behind a run-time choice; not on Windows), each lane doing one
// frame's operations in their order. Everything here is file-local and always inlined into its
// entry point, so no AVX2 copy stands in for the plain one; no lambdas (their bodies would not
// take the entry point's target). No FMA.
using FrameLanes4 = SimdLanes::V4;
#pragma GCC diagnostic ignored "-Wpsabi"

using SimdLanes::Load;
using SimdLanes::Splat;
using SimdLanes::Store;

// One oscillator's part of the voice's two sides.
struct OscillatorMix {
  const double* filteredLeft;
  const double* filteredRight;
  const double* filtered;  // the cross-fade made by the filter, where the balance moves
  double balance;
  double leftShare;
  const double* volume;
  const double* pan;
  const double* declick;
  double* nearSide;
  double* farSide;
  double farGain;
  double* left;
  double* right;
  int count;
};

template <class T, bool SettledBalance, bool SteadyPan, bool Declicked, bool SteadyVolume>
KV_LANES void MixFrames(const OscillatorMix& m, int j) {
  T f;
  if constexpr (SettledBalance)
    f = m.leftShare * Load<T>(m.filteredLeft + j) + m.balance * Load<T>(m.filteredRight + j);
  else
    f = Load<T>(m.filtered + j);
  T v;
  if constexpr (SteadyVolume)
    v = Splat<T>(m.volume[0]);
  else
    v = Load<T>(m.volume + j);
  T y;
  if constexpr (Declicked)
    y = f * Load<T>(m.declick + j) * v;
  else
    y = f * v;
  if constexpr (SteadyPan) {
    Store(m.nearSide + j, Load<T>(m.nearSide + j) + y);
    Store(m.farSide + j, Load<T>(m.farSide + j) + m.farGain * y);
  } else {
    const T p = Load<T>(m.pan + j);
    // Both sides' gains, then the pan's side picks: selects rather than a branch.
    const T towardRight = (2.0 - 2.0 * p) * y;
    const T towardLeft = 2.0 * p * y;
    const auto leftSide = p < Splat<T>(0.5);
    Store(m.left + j, Load<T>(m.left + j) + (leftSide ? y : towardRight));
    Store(m.right + j, Load<T>(m.right + j) + (leftSide ? towardLeft : y));
  }
}

template <class V, int Flags>
KV_LANES void MixRun(const OscillatorMix& m) {
  constexpr int kL = static_cast<int>(sizeof(V) / sizeof(double));
  constexpr bool kSettled = (Flags & 1) != 0;
  constexpr bool kSteadyPan = (Flags & 2) != 0;
  constexpr bool kDeclicked = (Flags & 4) != 0;
  constexpr bool kSteadyVolume = (Flags & 8) != 0;
  int j = 0;
  for (; j + kL <= m.count; j += kL) MixFrames<V, kSettled, kSteadyPan, kDeclicked, kSteadyVolume>(m, j);
  for (; j < m.count; ++j) MixFrames<double, kSettled, kSteadyPan, kDeclicked, kSteadyVolume>(m, j);
}

template <class V, int... Flags>
KV_LANES void MixOfFlags(const OscillatorMix& m, int flags, std::integer_sequence<int, Flags...>) {
  ((flags == Flags ? MixRun<V, Flags>(m) : void()), ...);
}

// The voice's sides, click and sub layers and envelope levels into the plug-in's sums.
struct VoiceSum {
  double* outLeft;
  double* outRight;
  const double* left;
  const double* right;
  const double* volumeLevel;
  const double* filterLevel;
  const double* subIn;
  const double* clickIn;
  double* subLayer;
  double* volumeEnvelopeSum;
  double* filterEnvelopeSum;
  double velocity;
  int start;
  int count;
};

template <class T>
KV_LANES void SumFrames(const VoiceSum& s, int j) {
  const int i = s.start + j;
  // Velocity scales the envelope output and, once more, the whole voice.
  const T gain = s.velocity * Load<T>(s.volumeLevel + j);
  const T click = gain * Load<T>(s.clickIn + i);
  Store(s.outLeft + i, Load<T>(s.outLeft + i) + (gain * Load<T>(s.left + j) + click));
  Store(s.outRight + i, Load<T>(s.outRight + i) + (gain * Load<T>(s.right + j) + click));
  if (s.subLayer)
    Store(s.subLayer + i, Load<T>(s.subLayer + i) + gain * Load<T>(s.subIn + i));
  if (s.volumeEnvelopeSum) {
    Store(s.volumeEnvelopeSum + i,
               Load<T>(s.volumeEnvelopeSum + i) + Load<T>(s.volumeLevel + j));
  }
  if (s.filterEnvelopeSum) {
    Store(s.filterEnvelopeSum + i,
               Load<T>(s.filterEnvelopeSum + i) + Load<T>(s.filterLevel + j));
  }
}

template <class V>
KV_LANES void SumRun(const VoiceSum& s) {
  constexpr int kL = static_cast<int>(sizeof(V) / sizeof(double));
  int j = 0;
  for (; j + kL <= s.count; j += kL) SumFrames<V>(s, j);
  for (; j < s.count; ++j) SumFrames<double>(s, j);
}

void MixPlain(const OscillatorMix& m, int flags) {
  MixOfFlags<Double2>(m, flags, std::make_integer_sequence<int, 16>{});
}
void SumPlain(const VoiceSum& s) { SumRun<Double2>(s); }

#if !defined(_WIN32)
KV_AVX2 void MixAvx2(const OscillatorMix& m, int flags) {
  MixOfFlags<FrameLanes4>(m, flags, std::make_integer_sequence<int, 16>{});
}
KV_AVX2 void SumAvx2(const VoiceSum& s) { SumRun<FrameLanes4>(s); }
#endif

}  // namespace

void Note::FinishPiece(int start, int count, const Piece& piece, StereoBuffer& voiceSum,
                       double* subLayer, double* volumeEnvelopeSum, double* filterEnvelopeSum,
                       double* scopeFeed) {
  const Block& b = m_block;
  double left[kPieceFrames];
  double right[kPieceFrames];
  FillFrames(left, count, 0.0);
  FillFrames(right, count, 0.0);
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
    const int flags = (settledBalance ? 1 : 0) | (piece.panSteady[n] ? 2 : 0) |
                      (a.declicked && !piece.declickDone ? 4 : 0) |
                      (piece.volumeSteady[n] ? 8 : 0);
    KV_SIMD_LANES(MixPlain, MixAvx2)(m, flags);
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
  KV_SIMD_LANES(SumPlain, SumAvx2)(s);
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

std::string NoteModeName(int mode) {
  char text[48];
  switch (mode) {
    case 1:
      return "Octave Down";
    case 2:
      return "Octave Up";
    case 3:
      std::snprintf(text, sizeof text, "Low Kick %3.1fHz", 39.2);
      return text;
    case 4:
      std::snprintf(text, sizeof text, "Mid Kick %3.1fHz", 44.0);
      return text;
    case 5:
      std::snprintf(text, sizeof text, "Electronic Kick %3.1fHz", 50.0);
      return text;
    case 6:
      std::snprintf(text, sizeof text, "High Kick %3.1fHz", 56.0);
      return text;
    case 7:
      std::snprintf(text, sizeof text, "Drum Body %3.1fHz", 64.84);
      return text;
    case 8:
      return "Arp. Dur Up 1/16";
    case 9:
      return "Arp. Moll Up 1/16";
    default:
      return "Standard MIDI";
  }
}
