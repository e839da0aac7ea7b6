// The voices' oscillator generation alone: 64 voices of the heaviest factory program ("Prophecy
// Pad": a wavetable, a sawtooth and a sine oscillator with two unison copies each, and the
// sub-oscillator, which the figures' every-effect setting turns on) holding a chord, each voice ticked through host blocks of 512 frames as the voice manager ticks
// it, without the render that follows. One iteration is one second of audio for all 64 voices.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "platform/iplug/DenormalGuard.h"
#include "platform/vst/VstAbi.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr const char* kProgram = "Prophecy Pad";

struct HeldPad {
  std::unique_ptr<KromVelto> plug = std::make_unique<KromVelto>(nullptr);
  VoiceManager* voices = nullptr;
  bool ready = false;

  HeldPad() {
    vst::AEffect* e = plug->GetAEffect();
    e->dispatcher(e, vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    e->dispatcher(e, vst::effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    e->dispatcher(e, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
    int program = -1;
    for (int p = 0; p < plug->NPresets() && program < 0; ++p)
      if (plug->GetPreset(p)->Name() == kProgram) program = p;
    if (program < 0) return;
    e->dispatcher(e, vst::effSetProgram, 0, program, nullptr, 0.0f);
    // The sub-oscillator at half its amount, into the filter, as the instrument figures set it.
    e->setParameter(e, ParameterIndex::kSubOscAmount, 0.5f);
    e->setParameter(e, ParameterIndex::kSubOscToFilter, 1.0f);
    // The bench owns the instance; the engine is reached as the plug-in's own calls reach it.
    voices = const_cast<VoiceManager*>(&plug->Voices());
    for (int k = 0; k < VoiceManager::kVoiceCount; ++k) voices->OnNoteOn(24 + k, 100, 0);
    std::vector<double> left(kBlock), right(kBlock);
    double* outputs[2] = {left.data(), right.data()};
    // Past the pad's slow attack.
    for (int b = 0; b < 400; ++b) e->processDoubleReplacing(e, nullptr, outputs, kBlock);
    ready = voices->SoundingVoiceCount() == VoiceManager::kVoiceCount;
  }
};

void BM_OscillatorGeneration(benchmark::State& state) {
  DenormalGuard flushDenormals;
  HeldPad pad;
  if (!pad.ready) {
    state.SkipWithError("the pad's 64 voices do not all sound");
    return;
  }
  double bend[kBlock];
  for (double& b : bend) b = 1.0;
  const int blocks = static_cast<int>(kRate) / kBlock;
  for (auto _ : state) {
    for (int b = 0; b < blocks; ++b) {
      for (int k = 0; k < VoiceManager::kVoiceCount; ++k)
        pad.voices->Voice(k).TickFrames(bend, kBlock, true);
    }
    benchmark::DoNotOptimize(pad.voices->Voice(0).Layer(0)[0]);
    benchmark::ClobberMemory();
  }
  state.counters["x_real_time"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  // Seconds per frame of one voice (printed with its SI prefix, e.g. "30n").
  state.counters["per_voice_frame"] = benchmark::Counter(
      static_cast<double>(blocks) * kBlock * VoiceManager::kVoiceCount,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_OscillatorGeneration)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
