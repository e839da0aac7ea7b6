/*
 * Tests KromVelto as a whole: the binary state body it saves and loads, and how bad or
 * out-of-range bodies are treated. It also covers the scope ring fed during rendering, the
 * distortion curve kept as a display copy and an audio copy, and preparing a stored state away
 * from the engine. The body is a 4-byte count, then 512 curve points as doubles in bytes 4 to
 * 4099, then one double per parameter from byte 4100. Tests reach a single value at 4100 + 8 ×
 * index. Most plug-ins here have no host callback and render through ProcessBlock with double
 * buffers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;
using ProgramSlot::SlotOf;
using ProgramSlot::OscillatorSlot;

namespace {

// A null host callback gives a plug-in with no host and so no host tempo.
std::unique_ptr<KromVelto> MakePlug() { return std::make_unique<KromVelto>(nullptr); }

void Render(KromVelto& plug, int frames) {
  std::vector<double> l(frames), r(frames);
  double* out[2] = {l.data(), r.data()};
  plug.ProcessBlock(nullptr, out, frames);
}

// Saves the plug-in's current state into a fresh chunk, which the tests call a body.
StateChunk Body(KromVelto& plug) {
  StateChunk c;
  plug.SaveStateChunk(&c);
  return c;
}

}  // namespace

TEST(KromVeltoTest, StateBodyLayout) {
  auto plug = MakePlug();
  plug->GetParam(P::kOutputVolume)->Set(0.25);
  plug->GetParam(P::kSubOscAmount)->Set(1.259);
  const StateChunk c = Body(*plug);
  // 4 + 4096 + 8 × 160 parameter doubles = 5380 bytes; parameter 138 holds the output volume and
  // parameter 80 the sub-oscillator amount.
  ASSERT_EQ(c.Size(), 5380);
  std::int32_t count = 0;
  c.GetInt32(&count, 0);
  EXPECT_EQ(count, 672);
  double v = 0.0;
  c.GetDouble(&v, 4 + 4096 + 8 * 138);
  EXPECT_EQ(v, 0.25);
  c.GetDouble(&v, 4 + 4096 + 8 * 80);
  EXPECT_EQ(v, 1.259);
}

TEST(KromVeltoTest, LoadAppliesEveryValueToItsSlot) {
  auto source = MakePlug();
  source->GetParam(P::kOutputVolume)->Set(0.125);
  source->GetParam(P::kGlobalTranspose)->Set(1.0);
  source->GetParam(P::OscillatorParameter(0, Row::kPitch))->Set(0.3);  // pitch of oscillator 1 lives in slot 3
  StateChunk c = Body(*source);
  auto plug = MakePlug();
  // A successful load answers the number of bytes it consumed.
  EXPECT_EQ(plug->LoadStateChunk(&c, 0), 5380);
  EXPECT_EQ(plug->CurrentValues()[SlotOf(P::kOutputVolume)], 0.125);
  EXPECT_EQ(plug->CurrentValues()[OscillatorSlot(0, Row::kPitch)], 0.3);
  // The transpose ratio is a derived slot, rebuilt on load: transpose 1.0 gives a factor of 2.
  EXPECT_NEAR(plug->CurrentValues()[ProgramSlot::kTransposeRatio], 2.0, 1e-14);
  StateChunk again = Body(*plug);
  ASSERT_EQ(again.Size(), c.Size());
  // Saving again must reproduce the loaded body byte for byte.
  EXPECT_EQ(std::memcmp(again.Data(), c.Data(), c.Size()), 0);
}

TEST(KromVeltoTest, BadBodiesChangeNothing) {
  auto plug = MakePlug();
  plug->GetParam(P::kOutputVolume)->Set(0.75);
  plug->HandleParamChange(P::kOutputVolume);
  // A valid body from a second plug-in with a different volume, 0.1, so any partial load would
  // show.
  const StateChunk good = [] {
    auto other = std::make_unique<KromVelto>(nullptr);
    other->GetParam(P::kOutputVolume)->Set(0.1);
    StateChunk c;
    other->SaveStateChunk(&c);
    return c;
  }();
  auto variant = [&](auto mutate) {
    StateChunk c;
    c.Assign(good.Data(), good.Size());
    mutate(c);
    return c;
  };
  const double nan = std::nan("");
  // The bodies are empty, one byte short, a changed count, a NaN curve point at byte 84, and a NaN
  // output volume. Each must be refused with −1 and leave both the parameter and its slot at 0.75,
  // so nothing is applied in part.
  std::vector<StateChunk> bad;
  bad.push_back(StateChunk{});
  bad.push_back(variant([](StateChunk& c) { StateChunk s; s.Assign(c.Data(), 5379); c = s; }));
  bad.push_back(variant([](StateChunk& c) { c.Data()[0] = 0x11; }));  // count not 672
  bad.push_back(variant([&](StateChunk& c) { std::memcpy(c.Data() + 4 + 8 * 10, &nan, 8); }));
  bad.push_back(variant([&](StateChunk& c) { std::memcpy(c.Data() + 4100 + 8 * 138, &nan, 8); }));
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(plug->LoadStateChunk(&bad[i], 0), -1) << i;
    EXPECT_EQ(plug->GetParam(P::kOutputVolume)->Value(), 0.75) << i;
    EXPECT_EQ(plug->CurrentValues()[SlotOf(P::kOutputVolume)], 0.75) << i;
  }
}

TEST(KromVeltoTest, OutOfRangeValuesAreClampedOnLoad) {
  auto plug = MakePlug();
  StateChunk c = Body(*plug);
  const double big = 7.0, negative = -3.0;
  // Out-of-range values are clamped, not refused: 7.0 for the sub-oscillator amount becomes its
  // top, 1.259, and −3.0 for oscillator 0's saturation (parameter 5) becomes 0.
  std::memcpy(c.Data() + 4100 + 8 * 80, &big, 8);
  std::memcpy(c.Data() + 4100 + 8 * 5, &negative, 8);
  ASSERT_EQ(plug->LoadStateChunk(&c, 0), 5380);
  EXPECT_EQ(plug->GetParam(P::kSubOscAmount)->Value(), 1.259);
  EXPECT_EQ(plug->GetParam(P::OscillatorParameter(0, Row::kSaturation))->Value(), 0.0);
}

TEST(KromVeltoTest, ScopeRingDecimation) {
  struct Case {
    double window;
    int frames;
    int points;
  };
  // At 44.1 kHz a 1 s window keeps one point every 45 frames, 4 s every 180; a tiny window
  // still keeps one point per frame.
  for (const Case& c : {Case{1.0, 4500, 100}, Case{4.0, 4500, 25}, Case{0.001, 50, 50}}) {
    auto plug = MakePlug();
    plug->ResetEngine();
    plug->EditorSide().CurrentPage = KromVeltoEditorSide::kScopePage;
    plug->EditorSide().ScopeWindowSeconds = c.window;
    // Renders in pieces of at most 900 frames, so decimation carries across block borders: 4500
    // frames at one point per 45 give 100.
    for (int done = 0; done < c.frames; done += 900) Render(*plug, std::min(900, c.frames - done));
    // The modulo by 980 follows the ring's wrap; every count here stays below it.
    EXPECT_EQ(plug->Scope().writePosition, c.points % 980) << c.window;
  }
}

TEST(KromVeltoTest, FrozenScopeAndOtherPagesKeepTheRing) {
  auto plug = MakePlug();
  plug->ResetEngine();
  Render(*plug, 1000);
  EXPECT_EQ(plug->Scope().writePosition, 0);  // synth page
  plug->EditorSide().CurrentPage = KromVeltoEditorSide::kScopePage;
  plug->EditorSide().ScopeFrozen = true;
  // A frozen scope writes nothing, even while its page is shown.
  Render(*plug, 1000);
  EXPECT_EQ(plug->Scope().writePosition, 0);
  plug->EditorSide().ScopeFrozen = false;
  // Once unfrozen, 90 frames give two points, the same rate as the 1 s window above.
  Render(*plug, 90);
  EXPECT_EQ(plug->Scope().writePosition, 2);
}

TEST(KromVeltoTest, TransposeRatioFollowsParameter85) {
  auto plug = MakePlug();
  // Values 0, 0.5 and 1 give ratios 0.5, 1 and 2, while the parameter's own slot keeps the raw
  // value beside the derived ratio.
  for (auto [v, ratio] : {std::pair{0.0, 0.5}, std::pair{0.5, 1.0}, std::pair{1.0, 2.0}}) {
    plug->GetParam(P::kGlobalTranspose)->Set(v);
    plug->HandleParamChange(P::kGlobalTranspose);
    EXPECT_NEAR(plug->CurrentValues()[ProgramSlot::kTransposeRatio], ratio, 1e-14);
    EXPECT_EQ(plug->CurrentValues()[SlotOf(P::kGlobalTranspose)], v);
  }
  // Handling the HQ filter change must leave every program value byte-identical, so it writes no
  // voice slot.
  plug->GetParam(P::kHqFilter)->SetNormalized(1.0);
  const ProgramValues before = plug->CurrentValues();
  plug->HandleParamChange(P::kHqFilter);
  EXPECT_EQ(std::memcmp(&before, &plug->CurrentValues(), sizeof before), 0);
}

TEST(KromVeltoTest, StoredCurveWinsOverTheFactoryCurveInBothCopies) {
  auto source = MakePlug();
  // Type 5/41 selects curve type 5, which the load below must restore.
  source->GetParam(P::kDistortionType)->Set(5.0 / 41.0);
  source->HandleParamChange(P::kDistortionType);
  double* edited = source->DisplayDistortionStage().DistortionUnit().CurrentCurve()->Points();
  // Overwrites the live curve in place with a repeating seven-step pattern starting at −0.5; the
  // save must carry these points.
  for (int i = 0; i < 512; ++i) edited[i] = (i % 7) / 7.0 - 0.5;
  StateChunk c = Body(*source);

  auto plug = MakePlug();
  ASSERT_EQ(plug->LoadStateChunk(&c, 0), 5380);
  // Both the display copy and the audio copy must hold type 5 with the stored points, not type 5's
  // factory points.
  for (DistortionStage* stage : {&plug->DisplayDistortionStage(), &plug->AudioDistortionStage()}) {
    EXPECT_EQ(stage->DistortionUnit().CurveType(), 5);
    const double* points = stage->DistortionUnit().CurrentCurve()->Points();
    for (int i = 0; i < 512; ++i) ASSERT_EQ(points[i], (i % 7) / 7.0 - 0.5) << i;
  }
  StateChunk again = Body(*plug);
  EXPECT_EQ(std::memcmp(again.Data(), c.Data(), c.Size()), 0);
}

TEST(KromVeltoTest, CurveOperationsKeepBothCopiesIdentical) {
  auto plug = MakePlug();
  plug->ResetEngine();
  plug->EditorSide().PendingCurveOperation = 4;  // "Add Noise" draws random numbers
  // The pending operation is carried out during rendering and then reset to none.
  Render(*plug, 64);
  EXPECT_EQ(plug->EditorSide().PendingCurveOperation.load(), KromVeltoEditorSide::kPendingCurveNone);
  const double* a = plug->DisplayDistortionStage().DistortionUnit().CurrentCurve()->Points();
  const double* b = plug->AudioDistortionStage().DistortionUnit().CurrentCurve()->Points();
  bool changed = false;
  for (int i = 0; i < 512; ++i) {
    ASSERT_EQ(a[i], b[i]) << i;
    // changed records whether any point left the straight ramp from −1 at point 0 to 1 at point
    // 511. Equal copies show that both received the same noise.
    changed = changed || a[i] != 2.0 * i / 511.0 - 1.0;
  }
  EXPECT_TRUE(changed);
}

TEST(KromVeltoTest, CurveCsvImportIsWholeOrNothing) {
  auto plug = MakePlug();
  const std::string path = ::testing::TempDir() + "kromvelto-curve.csv";
  const auto write = [&](const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  };
  std::string good;
  // 512 values alternating −0.5 and 0.25, comma-separated with no trailing comma.
  for (int i = 0; i < 512; ++i) good += (i ? "," : "") + std::string(i % 2 ? "0.2500000000" : "-0.5000000000");
  write(good);
  ASSERT_TRUE(plug->ImportCurveCsv(path));
  for (DistortionStage* stage : {&plug->DisplayDistortionStage(), &plug->AudioDistortionStage()}) {
    const double* p = stage->DistortionUnit().CurrentCurve()->Points();
    EXPECT_EQ(p[0], -0.5);
    EXPECT_EQ(p[511], 0.25);
  }
  // The bad files are the good text without its last value (511 values), the good text with a NaN
  // first value, and text that is no number. The good + "x" entry only selects the NaN case, and
  // "x" itself is never written.
  for (const std::string& bad : {good.substr(0, good.rfind(',')), good + "x", std::string("garbage")}) {
    write(bad == good + "x" ? "nan," + good.substr(good.find(',') + 1) : bad);
    EXPECT_FALSE(plug->ImportCurveCsv(path));
    // A refused import leaves the audio curve as the good import left it.
    EXPECT_EQ(plug->AudioDistortionStage().DistortionUnit().CurrentCurve()->Points()[0], -0.5);
  }
  // A file that does not exist is refused too.
  EXPECT_FALSE(plug->ImportCurveCsv(path + ".missing"));
  std::remove(path.c_str());
}

// The envelope sums and the scope feed are made only while the scope page (or a distortion
// input) reads them: a plug-in that comes back to the scope page must show the same points as one
// that never left it.
TEST(KromVeltoTest, ScopePointsAfterAnotherPageMatchAScopeShownThroughout) {
  constexpr int kBlock = 500;
  std::unique_ptr<KromVelto> plugs[2] = {MakePlug(), MakePlug()};
  for (auto& plug : plugs) {
    plug->ResetEngine();
    plug->EditorSide().ScopeWindowSeconds = 0.001;  // a point every frame
    // Note-on (status 0x90) for key 48 at velocity 110 and offset 0, the same for both plug-ins,
    // so their points can be compared one for one.
    MidiMessage on{0, 0x90, 48, 110};
    plug->ReceiveMidiMessage(&on);
  }
  // The first plug-in stays on the scope page for all four blocks; the second leaves it for blocks
  // 2 and 3 and returns for block 4.
  const int pages[2][4] = {{KromVeltoEditorSide::kScopePage, KromVeltoEditorSide::kScopePage, KromVeltoEditorSide::kScopePage, KromVeltoEditorSide::kScopePage},
                           {KromVeltoEditorSide::kScopePage, KromVeltoEditorSide::kSynthPage, KromVeltoEditorSide::kSynthPage, KromVeltoEditorSide::kScopePage}};
  for (int block = 0; block < 4; ++block) {
    for (int p = 0; p < 2; ++p) {
      plugs[p]->EditorSide().CurrentPage = pages[p][block];
      Render(*plugs[p], kBlock);
    }
  }
  // The last block's points: the first plug-in wrote four blocks of them, the second two.
  const ScopeRing& kept = plugs[0]->Scope();
  const ScopeRing& back = plugs[1]->Scope();
  const auto slot = [](int written) { return written % ScopeRing::kPoints; };
  bool envelopeMoved = false;
  for (int i = 0; i < kBlock; ++i) {
    // The first wrote 2000 points, so its last block starts at point 1500; the second wrote only
    // in blocks 1 and 4, so its last block starts at 500. slot wraps both into the ring.
    const ScopePoint& a = kept.points[slot(3 * kBlock + i)];
    const ScopePoint& b = back.points[slot(kBlock + i)];
    // One memcmp over the seven doubles from left onward, so the values must match bit for bit.
    ASSERT_EQ(std::memcmp(&a.left, &b.left, 7 * sizeof(double)), 0) << i;
    envelopeMoved = envelopeMoved || a.volumeEnvelope != 0.0;
  }
  // The volume envelope must be nonzero somewhere in the compared block, so the match is not just
  // two silent scopes.
  EXPECT_TRUE(envelopeMoved);
}

namespace {

// A host whose time information carries a tempo of 140 BPM.
vst::VstIntPtr VST_CALL HostAt140(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float) {
  // Built once on first call and kept static so the returned pointer stays valid; every other
  // opcode answers 0.
  static vst::VstTimeInfo info = [] {
    vst::VstTimeInfo t{};
    t.sampleRate = 44100.0;
    t.tempo = 140.0;
    t.flags = vst::kVstTempoValid;
    return t;
  }();
  return opcode == vst::audioMasterGetTime ? reinterpret_cast<vst::VstIntPtr>(&info) : 0;
}

// Copies the bytes into a vector so a mismatch prints both byte lists.
std::vector<std::uint8_t> Bytes(const StateChunk& c) { return std::vector<std::uint8_t>(c.Data(), c.Data() + c.Size()); }

}  // namespace

// A bank's slots are made ready away from the engine: each must be, byte for byte, what the
// slot would store after its state went through the engine (load, then save), with and
// without a host tempo for the synced LFOs.
TEST(KromVeltoTest, AStateMadeReadyIsWhatTheEngineStoresAfterLoadingIt) {
  // Rates and links of the three LFOs (parameters 13/14/15, 34/35/36, 55/56/57).
  struct Lfos {
    const char* what;
    double rate[3], link[3], sync[3];
  };
  // Each case sets the rates, links and syncs of the three LFOs on program 100; the last mixes a
  // fractional link with syncs on other oscillators.
  const Lfos lfoCases[] = {
      {"one linked", {0.2, 0.6, 0.9}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"two linked", {0.2, 0.6, 0.9}, {0.0, 1.0, 1.0}, {0.0, 0.0, 0.0}},
      {"all linked, the first synced", {0.2, 0.6, 0.9}, {1.0, 1.0, 1.0}, {0.5, 0.0, 0.0}},
      {"linked and synced apart", {0.3, 0.1, 0.7}, {0.0, 0.0, 0.6}, {0.0, 0.8, 0.3}},
  };
  std::vector<StateChunk> states;
  std::uint32_t seed = 7;
  // Linear congruential step: the seed's top 24 bits divided by 2^24 give a value in [0, 1), and
  // the fixed seed 7 makes every run the same.
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
  };
  auto source = MakePlug();
  // Every ninth factory program from 0 to 126, 15 bodies.
  for (int program = 0; program < 128; program += 9) {
    source->SelectPreset(program);
    states.push_back(Body(*source));
  }
  for (const Lfos& l : lfoCases) {
    source->SelectPreset(100);
    for (int k = 0; k < 3; ++k) {
      source->GetParam(P::OscillatorParameter(k, Row::kLfoRate))->Set(l.rate[k]);
      source->GetParam(P::OscillatorParameter(k, Row::kLinkAllLfos))->Set(l.link[k]);
      source->GetParam(P::OscillatorParameter(k, Row::kLfoTempoSync))->Set(l.sync[k]);
    }
    states.push_back(Body(*source));
  }
  // Out-of-range values and curve points, the never-declared parameter set, links and syncs at random.
  for (int n = 0; n < 24; ++n) {
    StateChunk c;
    c.PutInt32(672);
    // Curve points in [−1.5, 1.5) and parameter values in [−0.3, 1.3), so some fall outside the
    // ranges a load clamps to.
    for (int k = 0; k < 512; ++k) c.PutDouble(3.0 * next() - 1.5);
    for (int i = 0; i < P::kCount; ++i) c.PutDouble(1.6 * next() - 0.3);
    states.push_back(c);
  }

  for (const bool tempo : {false, true}) {
    // The same 43 bodies are run without a host and with the 140 BPM host, where synced LFO rates
    // depend on the tempo.
    auto plug = std::make_unique<KromVelto>(tempo ? &HostAt140 : nullptr);
    if (tempo) {
      std::vector<float> l(64), r(64);
      float* out[2] = {l.data(), r.data()};
      vst::AEffect* effect = plug->GetAEffect();
      // One block makes the plug-in read the host tempo, which the assertion confirms before any
      // state is prepared.
      effect->processReplacing(effect, nullptr, out, 64);
      ASSERT_EQ(plug->HostTempo(), 140.0);
    }
    for (std::size_t n = 0; n < states.size(); ++n) {
      // For each body a context is taken and the body is prepared without loading. The engine then
      // loads the same body and saves it, and the prepared bytes must equal the saved ones.
      IPlugBase::StateLoadContext context = plug->TakeStateLoadContext();
      StateChunk prepared;
      ASSERT_TRUE(plug->PrepareStoredState(states[n], 0, context, &prepared)) << n;
      ASSERT_EQ(plug->LoadStateChunk(&states[n], 0), 5380) << n;
      EXPECT_EQ(Bytes(prepared), Bytes(Body(*plug))) << "state " << n << (tempo ? " at 140 BPM" : "");
    }
  }
  // What the engine would refuse is not made ready either.
  StateChunk shortState;
  // Only the count, far short of the 5380 bytes a load needs, so preparing must fail as a load
  // would.
  shortState.PutInt32(672);
  auto plug = MakePlug();
  IPlugBase::StateLoadContext context = plug->TakeStateLoadContext();
  StateChunk prepared;
  EXPECT_FALSE(plug->PrepareStoredState(shortState, 0, context, &prepared));
}
