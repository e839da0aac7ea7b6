// Cost of the effect chain and of the whole instrument, as multiples of real time at 44.1 kHz
// ("x_realtime": seconds of audio per second of CPU; 1.0 is the limit a host can sustain).
//   BM_EffectChain: every unit of the chain on, in the plug-in's order, on a 512-frame stereo
//     block of noise (sub sweep and sub filter included, as with "Sub-Osc to Filter" on);
//     "moving" re-sends the filter cutoffs every block, so the designs glide all the time.
//   BM_FullInstrument: the built plug-in through the host harness, a pad program holding a
//     64-note chord with every effect on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Random.h"
#include "base/StereoBuffer.h"
#include "effects/DistortionDataProvider.h"
#include "effects/DistortionStage.h"
#include "effects/DumpExpand.h"
#include "effects/Equalizer.h"
#include "effects/FilterUnit.h"
#include "effects/Phaser.h"
#include "effects/RingModulator.h"
#include "effects/Saturator.h"
#include "effects/TempoDelay.h"
#include "harness/EffectSettings.h"
#include "harness/VstHost.h"
#include "platform/iplug/DenormalGuard.h"

namespace {

constexpr int kBlockFrames = 512;
constexpr double kRate = 44100.0;
constexpr int kNoiseBlocks = 16;  // distinct input blocks, cycled

benchmark::Counter RealTimeMultiple() {
  return benchmark::Counter(kBlockFrames / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

// The chain as the plug-in builds it: the same construction, reset and parameter calls.
struct EffectChain {
  Quarnholt::DistortionDataProvider bank;
  Quarnholt::FilterUnit mainFilter;
  Quarnholt::FilterUnit subFilter;
  Quarnholt::RingModulator ringModulator;
  Quarnholt::Phaser phaser;
  DistortionStage distortion{&bank};
  Quarnholt::Equalizer equalizer;
  Quarnholt::DumpExpand mainSweep;
  Quarnholt::DumpExpand subSweep;
  Quarnholt::TempoDelay delay;
  Quarnholt::Saturator outputSaturator{Quarnholt::Saturator::kOutputCurve};
  StereoBuffer io;
  StereoBuffer sub;

  EffectChain() {
    distortion.DistortionUnit().Init();
    mainFilter.InitFilters(bank);
    subFilter.InitFilters(bank);
    equalizer.SetBlockSize(kBlockFrames);
    outputSaturator.LoadCurve(bank);

    ringModulator.SetSampleRate(kRate);
    phaser.SetSampleRate(kRate);
    distortion.SetSampleRate(kRate);
    distortion.SetBlockSize(kBlockFrames);
    for (Quarnholt::FilterUnit* unit : {&mainFilter, &subFilter}) {
      unit->SetSampleRate(kRate);
      unit->SetBlockSize(kBlockFrames);
      unit->ResetFilters();
    }
    equalizer.SetSampleRate(kRate);
    equalizer.SetBlockSize(kBlockFrames);
    equalizer.ResetFilters();
    for (Quarnholt::DumpExpand* sweep : {&mainSweep, &subSweep}) {
      sweep->SetSampleRate(kRate);
      sweep->SetBlockSize(kBlockFrames);
      sweep->ResetFilters();
    }
    delay.SetSampleRate(kRate);
    delay.GrowLines(kBlockFrames);
    delay.ClearLines();
    delay.RefreshBeatLength(100.0);
    outputSaturator.GrowScratch(kBlockFrames);

    // Every unit on, each doing real work.
    for (Quarnholt::FilterUnit* unit : {&mainFilter, &subFilter}) {
      unit->SetBypassed(false);
      unit->SetInputDrive(0.4);
      unit->SetBalance(0.5);
      unit->SetFilter1Type(0.0);  // RBJ low-pass
      unit->SetFilter2Type(0.6);  // Chebyshev low-pass 24 dB
      unit->SetCutoff(0.6);
      unit->SetResonance(0.4);
      unit->SetTransitionSpeed(0.5);
    }
    ringModulator.SetBypassed(false);
    ringModulator.SetAmount(0.5);
    ringModulator.SetNormalisedFrequency(0.1);
    ringModulator.SetWaveform(1.0);  // three carriers
    phaser.SetBypassed(false);
    phaser.SetDepth(0.8);
    phaser.SetFeedback(0.5);
    phaser.SetRate(0.1);
    distortion.SetUnitOnOff(1.0);
    distortion.SetQuantization(0.8);
    Quarnholt::Distortion& d = distortion.DistortionUnit();
    d.SetDrive(0.7);
    d.SetCurveType(0.5);
    d.SetMode(0.5);
    d.SetInterpolation(1.0);  // hermite
    d.SetSampleRateReduction(0.95);
    d.SetGateLevel(0.05);
    Quarnholt::DynShaper& shaper = distortion.Shaper();
    shaper.SetAmount(0.5);
    shaper.SetWaveform(0.5);
    shaper.SetMode(1.0);
    equalizer.SetBass(0.6);
    equalizer.SetMid(0.7);
    equalizer.SetTreble(0.4);
    mainSweep.SetValue(0.4);
    subSweep.SetValue(0.4);
    delay.SetAmount(0.5);
    delay.SetFeedback(0.5);
    delay.SetDamping(0.7);
    delay.SetSpread(0.6);
    outputSaturator.SetAmount(0.5);

    io.Grow(kBlockFrames);
    sub.Grow(kBlockFrames);
  }

  // One block in the plug-in's order.
  void Process(int n) {
    mainFilter.Process(io, n);
    ringModulator.Process(io, n);
    phaser.Process(io, n);
    distortion.Process(io, nullptr, nullptr, n);
    equalizer.Process(io, n);
    mainSweep.Process(io, n);
    outputSaturator.Process(io, n);
    std::copy(sub.left, sub.left + n, sub.right);
    subSweep.Process(sub, n);
    subFilter.Process(sub, n);
    for (int i = 0; i < n; ++i) {
      io.left[i] += 0.5 * sub.left[i];
      io.right[i] += 0.5 * sub.left[i];
    }
    delay.ProcessBlock(io.left, io.right, n);
  }
};

void BM_EffectChain(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  EffectChain chain;
  // Fresh noise for every block, so the chain never works on its own output.
  Quarnholt::SeedRandom(1);
  std::vector<double> noise(static_cast<std::size_t>(kNoiseBlocks) * kBlockFrames * 3);
  for (double& v : noise) v = 2.0 * Quarnholt::DrawRandom() / Quarnholt::kRandomMax - 1.0;
  DenormalGuard guard;
  int block = 0;
  int step = 0;
  for (auto _ : state) {
    const double* source = noise.data() + static_cast<std::size_t>(block) * kBlockFrames * 3;
    std::copy(source, source + kBlockFrames, chain.io.left);
    std::copy(source + kBlockFrames, source + 2 * kBlockFrames, chain.io.right);
    std::copy(source + 2 * kBlockFrames, source + 3 * kBlockFrames, chain.sub.left);
    if (moving) {
      const double cutoff = 0.3 + 0.05 * (step % 8);
      chain.mainFilter.SetCutoff(cutoff);
      chain.subFilter.SetCutoff(cutoff);
      chain.mainSweep.SetValue(cutoff);
      ++step;
    }
    chain.Process(kBlockFrames);
    benchmark::DoNotOptimize(chain.io.left);
    benchmark::DoNotOptimize(chain.io.right);
    benchmark::ClobberMemory();
    block = (block + 1) % kNoiseBlocks;
  }
  if (!std::isfinite(chain.io.left[0]) || !std::isfinite(chain.io.right[0]))
    state.SkipWithError("the chain's output is not finite");
  state.counters["x_realtime"] = RealTimeMultiple();
}

BENCHMARK(BM_EffectChain)->ArgName("moving")->Arg(0)->Arg(1);

constexpr const char* kPadProgram = "Prophecy Pad";  // three oscillators, unison, phaser

void BM_FullInstrument(benchmark::State& state) {
  harness::VstHost host;
  if (!host.Load(KV_PLUGIN_PATH)) {
    state.SkipWithError(("cannot load the plug-in: " + host.LastError()).c_str());
    return;
  }
  host.Start(kRate, kBlockFrames);
  const int program = host.ProgramNamed(kPadProgram);
  if (program < 0) {
    state.SkipWithError("the pad program is missing");
    return;
  }
  host.SetProgram(program);
  harness::SwitchAllEffectsOn(host);
  // 64 held keys a semitone apart from note 24 up: every voice sounds.
  for (int k = 0; k < 64; ++k)
    host.Schedule(harness::ScheduledEvent{k, 0x90, static_cast<std::uint8_t>(24 + k), 100});
  // Past the pad's slow attack, so the run measures the held chord.
  for (int b = 0; b < 200; ++b) host.ProcessFloat(kBlockFrames);
  double peak = 0.0;
  for (auto _ : state) {
    host.ProcessFloat(kBlockFrames);
    const std::span<const float> left = host.FloatOutput(0);
    peak = std::max(peak, static_cast<double>(std::fabs(left[kBlockFrames / 2])));
    benchmark::ClobberMemory();
  }
  if (!(peak > 0.0)) state.SkipWithError("the chord is silent");
  state.counters["x_realtime"] = RealTimeMultiple();
  state.counters["voices"] = 64;
}

BENCHMARK(BM_FullInstrument)->Unit(benchmark::kMillisecond);

}  // namespace
