#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "effects/Distortion.h"
#include "presets/ProgramFiles.h"
#include "voice/WaveformProvider.h"
#include "tests/unit/presets/TempFolder.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;
using ProgramSlot::SlotOf;

namespace {

std::unique_ptr<KromVelto> MakePlug() { return std::make_unique<KromVelto>(nullptr); }

std::vector<std::uint8_t> Body(KromVelto& plug) {
  StateChunk c;
  plug.SaveStateChunk(&c);
  return std::vector<std::uint8_t>(c.Data(), c.Data() + c.Size());
}

double DoubleAt(const std::vector<std::uint8_t>& body, std::size_t offset) {
  double v = 0.0;
  std::memcpy(&v, body.data() + offset, 8);
  return v;
}

// What a number becomes through "%g".
double SixDigits(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6).ptr;
  double back = 0.0;
  std::from_chars(text, end, back);
  return back;
}

std::uint32_t BigEndianAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
  return v;
}

void PutBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// Every program slot's name and stored state, and the current program: what a refused file
// must leave as it was.
std::vector<std::uint8_t> Bank(KromVelto& plug) {
  StateChunk c;
  plug.SerializePresets(&c);
  return std::vector<std::uint8_t>(c.Data(), c.Data() + c.Size());
}

// A parameter-form program file ("FxCk") of normalised values as another host writes it.
std::string ParameterFormFile(const std::vector<float>& values, std::uint32_t id = 0x6172746F,
                              std::uint32_t count = 160) {
  std::string file = "CcnK";
  PutBigEndian(file, static_cast<std::uint32_t>(48 + 4 * values.size()));
  file += "FxCk";
  PutBigEndian(file, 1);
  PutBigEndian(file, id);
  PutBigEndian(file, 10801);
  PutBigEndian(file, count);
  file += std::string("Bank Sound") + std::string(18, '\0');
  for (float f : values) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    PutBigEndian(file, bits);
  }
  return file;
}

// Runs attempt, which answers bits of failed expectations below 64, as an ordinary user would
// run it: permissions do not bind root, so as root it runs in a child process that has become
// the user nobody. Answers attempt's bits, or 64 when no ordinary user could be had.
int AsOrdinaryUser(const std::function<int()>& attempt) {
  if (geteuid() != 0) return attempt();
  const pid_t child = fork();
  if (child < 0) return 64;
  if (child == 0) {
    const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
    _exit(dropped ? attempt() : 64);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 64;
  return WEXITSTATUS(status);
}

// Runs read on a thread of its own and expects it to answer false. A reader that waits for the
// FIFO's writer fails the test instead of hanging it: after a generous wait a writer comes and
// goes, which ends the reader's open and then its read.
::testing::AssertionResult RefusedAtOnce(const std::string& fifo, const std::function<bool()>& read) {
  std::future<bool> answer = std::async(std::launch::async, read);
  if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
    answer.wait();
    return ::testing::AssertionFailure() << "waited for a writer";
  }
  if (answer.get()) return ::testing::AssertionFailure() << "accepted";
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(ProgramFilesTest, ProgramFileLayout) {
  TempFolder folder;
  auto plug = MakePlug();
  ASSERT_TRUE(plug->SelectPreset(91));  // "Dark Organ by Oswin Tarrabel", 28 characters
  ASSERT_TRUE(plug->SaveFxpFile(folder / "organ.fxp"));
  const std::string file = TempFolder::Read(folder / "organ.fxp");
  ASSERT_EQ(file.size(), 5448u);
  EXPECT_EQ(file.substr(0, 4), "CcnK");
  EXPECT_EQ(BigEndianAt(file, 4), 5440u);
  EXPECT_EQ(file.substr(8, 4), "FPCh");
  EXPECT_EQ(BigEndianAt(file, 12), 1u);
  EXPECT_EQ(BigEndianAt(file, 16), 0x6172746Fu);
  EXPECT_EQ(BigEndianAt(file, 20), 10801u);
  EXPECT_EQ(BigEndianAt(file, 24), 160u);
  EXPECT_EQ(std::string(file.data() + 28), "Dark Organ by Oswin Tarrabe");
  EXPECT_EQ(std::string(file.data() + 28, 28).find_first_not_of('\0', 27), std::string::npos);
  EXPECT_EQ(BigEndianAt(file, 56), 5388u);
  // The state: the little-endian chunk header, then the same body a host chunk holds.
  EXPECT_EQ(file.substr(60, 8), std::string("tffp\0\0\1\0", 8));
  const std::vector<std::uint8_t> body = Body(*plug);
  EXPECT_EQ(std::memcmp(file.data() + 68, body.data(), body.size()), 0);

  auto other = MakePlug();
  ASSERT_TRUE(other->LoadFxpFile(folder / "organ.fxp"));
  EXPECT_EQ(other->GetPreset(0)->Name(), "Dark Organ by Oswin Tarrabe");
}

TEST(ProgramFilesTest, EveryFactoryProgramSurvivesBothFileForms) {
  TempFolder folder;
  auto source = MakePlug();
  auto target = MakePlug();
  const std::size_t kValues = 4 + 8 * 512;
  for (int program = 0; program < 128; ++program) {
    ASSERT_TRUE(source->SelectPreset(program));
    const std::vector<std::uint8_t> original = Body(*source);

    ASSERT_TRUE(source->SaveFxpFile(folder / "p.fxp"));
    ASSERT_TRUE(target->LoadFxpFile(folder / "p.fxp")) << program;
    EXPECT_EQ(Body(*target), original) << "program file, program " << program;

    // The text holds six significant digits and ten curve decimals; to those it is exact, and
    // a second trip gives the same text again.
    ASSERT_TRUE(source->SavePresetTextFile(folder / "p.qh"));
    ASSERT_TRUE(target->LoadPresetTextFile(folder / "p.qh")) << program;
    const std::vector<std::uint8_t> loaded = Body(*target);
    ASSERT_EQ(loaded.size(), original.size());
    for (int k = 0; k < 512; ++k) {
      EXPECT_NEAR(DoubleAt(loaded, 4 + 8 * k), DoubleAt(original, 4 + 8 * k), 5.1e-11)
          << "program " << program << " point " << k;
    }
    for (int i = 0; i < P::kCount; ++i) {
      const double v = DoubleAt(original, kValues + 8 * i);
      // Waveforms, curve type and filter types travel by name, exactly.
      const bool waveform = P::IsOscillatorParameter(i) && P::OscillatorRowOf(i) == Row::kWaveform;
      const bool byName = waveform || i == P::kDistortionType || i == P::kFilter1Type || i == P::kFilter2Type;
      const double expected = byName                  ? v
                              : i == P::kSubOscAmount ? SixDigits(v / 1.259) * 1.259
                                                      : SixDigits(v);
      EXPECT_DOUBLE_EQ(DoubleAt(loaded, kValues + 8 * i), expected) << "program " << program << " index " << i;
    }
    // Saved again, the loaded program writes the same text, its waveform listing included.
    ASSERT_TRUE(target->SavePresetTextFile(folder / "again.qh"));
    EXPECT_TRUE(TempFolder::Read(folder / "p.qh") == TempFolder::Read(folder / "again.qh"))
        << "program " << program;
  }
}

TEST(ProgramFilesTest, AnEditedProgramSavesBackToTheSameText) {
  TempFolder folder;
  auto plug = MakePlug();
  auto other = MakePlug();
  ASSERT_TRUE(plug->SelectPreset(17));
  // Oscillator 1 goes through the waveforms whose listings differ most: user waves (first,
  // the last one a file feeds, one never fed), the white noise and a drawn one.
  for (int waveform : {25, 37, 40, 8, 1}) {
    for (auto [index, value] : {std::pair{1, waveform / 40.0}, std::pair{22, 30 / 40.0}, std::pair{43, 38 / 40.0},
                                std::pair{2, 0.123456789}, std::pair{80, 0.777}}) {
      plug->GetParam(index)->SetNormalized(value);
      plug->HandleParamChange(index);
    }
    ASSERT_TRUE(plug->SavePresetTextFile(folder / "first.qh"));
    ASSERT_TRUE(other->LoadPresetTextFile(folder / "first.qh"));
    ASSERT_TRUE(other->SavePresetTextFile(folder / "second.qh"));
    const std::string first = TempFolder::Read(folder / "first.qh");
    const std::string second = TempFolder::Read(folder / "second.qh");
    ASSERT_NE(first.find("OscWaveData"), std::string::npos);
    EXPECT_TRUE(first == second) << "waveform " << waveform << ": first differs at byte "
                                 << std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first -
                                        first.begin();
  }
}

TEST(ProgramFilesTest, SubOscillatorAmountReadsBackToItself) {
  TempFolder folder;
  auto plug = MakePlug();
  for (double amount : {1.259, 1.0, 0.6295, 0.0}) {
    plug->GetParam(P::kSubOscAmount)->Set(amount);
    plug->HandleParamChange(P::kSubOscAmount);
    ASSERT_TRUE(plug->SavePresetTextFile(folder / "sub.qh"));
    plug->GetParam(P::kSubOscAmount)->Set(0.3);
    ASSERT_TRUE(plug->LoadPresetTextFile(folder / "sub.qh"));
    EXPECT_NEAR(plug->GetParam(P::kSubOscAmount)->Value(), amount, 1e-6) << amount;
  }
  // A file holding the raw value reads it as normalised, as older files did.
  std::string text = TempFolder::Read(folder / "sub.qh");
  const std::size_t line = text.find("BassLayerAmount = ");
  text.replace(line, text.find(';', line) - line, "BassLayerAmount = 0.5");
  TempFolder::Write(folder / "raw.qh", text);
  ASSERT_TRUE(plug->LoadPresetTextFile(folder / "raw.qh"));
  EXPECT_NEAR(plug->GetParam(P::kSubOscAmount)->Value(), 0.6295, 1e-12);
}

TEST(ProgramFilesTest, ParameterFormProgramFileLoadsWithItsTypesFactoryCurve) {
  TempFolder folder;
  auto source = MakePlug();
  ASSERT_TRUE(source->SelectPreset(17));
  std::vector<float> values;
  for (int i = 0; i < P::kCount; ++i) values.push_back(static_cast<float>(source->GetParam(i)->GetNormalized()));
  values[P::kSubOscAmount] = 0.5f;
  values[P::kDistortionType] = 20.0f / 41.0f;  // curve type 20
  TempFolder::Write(folder / "bank.fxp", ParameterFormFile(values));

  auto plug = MakePlug();
  // An edited curve of type 20 and a curve on screen must not survive into the loaded sound.
  plug->GetParam(P::kDistortionType)->Set(20.0 / 41.0);
  plug->HandleParamChange(P::kDistortionType);
  plug->ApplyCurveOperationNow(Quarnholt::Distortion::kResetToLinear);
  ASSERT_TRUE(plug->LoadFxpFile(folder / "bank.fxp"));
  EXPECT_EQ(plug->GetPreset(0)->Name(), "Bank Sound");
  EXPECT_NEAR(plug->GetParam(P::kSubOscAmount)->Value(), 0.6295, 1e-7);
  for (int i = 0; i < P::kCount; ++i) {
    if (i == P::kSubOscAmount || i == P::kDistortionType || i == P::kHqFilter) continue;
    EXPECT_NEAR(plug->GetParam(i)->Value(), source->GetParam(i)->Value(), 1e-7) << i;
  }
  const double* factory = plug->DisplayDistortionStage().DistortionUnit().FactoryCurveData(20);
  for (Quarnholt::Distortion* d : {&plug->DisplayDistortionStage().DistortionUnit(),
                                   &plug->AudioDistortionStage().DistortionUnit()}) {
    for (int k = 0; k < 512; ++k) ASSERT_EQ(d->CurrentCurve()->Points()[k], factory[k]) << k;
  }
  // The preset holds the loaded sound: reselecting it brings that back.
  plug->GetParam(P::OscillatorParameter(0, Row::kVolume))->Set(0.01);
  plug->HandleParamChange(P::OscillatorParameter(0, Row::kVolume));
  ASSERT_TRUE(plug->SelectPreset(0));
  EXPECT_NEAR(plug->GetParam(P::OscillatorParameter(0, Row::kVolume))->Value(), source->GetParam(P::OscillatorParameter(0, Row::kVolume))->Value(), 1e-7);
}

TEST(ProgramFilesTest, PresetTextLoadNamesThePresetButKeepsTheOldStateInIt) {
  TempFolder folder;
  auto plug = MakePlug();
  ASSERT_TRUE(plug->SelectPreset(100));
  ASSERT_TRUE(plug->SavePresetTextFile(folder / "lead.qh"));
  ASSERT_TRUE(plug->SelectPreset(3));
  const std::vector<std::uint8_t> before = Body(*plug);
  ASSERT_TRUE(plug->LoadPresetTextFile(folder / "lead.qh"));
  EXPECT_EQ(plug->GetPreset(3)->Name(), "Saw Lead 1");
  EXPECT_NE(Body(*plug), before);
  ASSERT_TRUE(plug->SelectPreset(3));
  EXPECT_EQ(Body(*plug), before);
}

TEST(ProgramFilesTest, BadFilesAreRefusedAndChangeNothing) {
  TempFolder folder;
  auto donor = MakePlug();
  ASSERT_TRUE(donor->SelectPreset(40));
  ASSERT_TRUE(donor->SaveFxpFile(folder / "good.fxp"));
  const std::string good = TempFolder::Read(folder / "good.fxp");
  std::vector<float> values(160, 0.5f);

  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty.fxp", ""},
      {"empty.qh", ""},
      {"header-only.fxp", good.substr(0, 56)},
      {"truncated.fxp", good.substr(0, 5000)},
      {"longer.fxp", good + "x"},
      {"other-id.fxp", good.substr(0, 16) + "ABCD" + good.substr(20)},
      {"other-format.fxp", good.substr(0, 8) + "FBCh" + good.substr(12)},
      {"other-version.fxp", good.substr(0, 12) + std::string("\0\0\0\2", 4) + good.substr(16)},
      {"size-mismatch.fxp", good.substr(0, 56) + std::string("\0\0\x15\x0b", 4) + good.substr(60)},
      {"bad-state.fxp", good.substr(0, 68) + std::string(8, '\xff') + good.substr(76)},
      {"short-params.fxp", ParameterFormFile(values).substr(0, 56 + 4 * 159)},
      {"longer-params.fxp", ParameterFormFile(values) + std::string(4, '\0')},
      {"other-count-params.fxp", ParameterFormFile(std::vector<float>(159, 0.5f), 0x6172746F, 159)},
      {"other-id-params.fxp", ParameterFormFile(values, 0x12345678)},
      {"binary.qh", std::string("\x7f" "ELF\2\1\1\0\0\0\0\0Name = x;\n", 22)},
  };
  // A value that is no number, first, in the curve type and last: the file is whole but
  // refused, and nothing of it may reach the sound, the curve, the presets or their names.
  for (int index : {0, P::kDistortionType, P::kLastReserved}) {
    std::vector<float> bad = values;
    const bool type = index == P::kDistortionType;
    bad[static_cast<std::size_t>(index)] = type ? std::numeric_limits<float>::infinity() : std::nanf("");
    cases.push_back({index == 0 ? "nan-first.fxp" : type ? "inf-type.fxp" : "nan-last.fxp",
                     ParameterFormFile(bad)});
  }
  for (const Case& c : cases) TempFolder::Write(folder / c.name, c.bytes);
  // 2 GB that take no room on disk.
  const std::string huge = folder / "huge.qh";
  TempFolder::Write(huge, "Name = huge;\n");
  std::filesystem::resize_file(huge, std::uintmax_t{2} << 30);
  const std::string hugeFxp = folder / "huge.fxp";
  TempFolder::Write(hugeFxp, good);
  std::filesystem::resize_file(hugeFxp, std::uintmax_t{2} << 30);
  std::filesystem::create_directory(folder / "folder.fxp");
  std::filesystem::create_directory(folder / "folder.qh");

  auto plug = MakePlug();
  ASSERT_TRUE(plug->SelectPreset(9));
  const std::vector<std::uint8_t> stored = Body(*plug);
  // An edited curve: a load that went halfway would replace it.
  plug->ApplyCurveOperationNow(Quarnholt::Distortion::kAddNoise);
  const std::vector<std::uint8_t> before = Body(*plug);
  ASSERT_NE(before, stored);
  StateChunk edited;
  ASSERT_TRUE(edited.Assign(before.data(), before.size()));
  const std::vector<std::uint8_t> bankBefore = Bank(*plug);
  std::vector<std::string> paths = {"", huge, hugeFxp, folder / "folder.fxp", folder / "folder.qh",
                                    folder / "missing.fxp", folder / "missing.qh"};
  for (const Case& c : cases) paths.push_back(folder / c.name);
  for (const std::string& path : paths) {
    const bool program = path.size() > 4 && path.substr(path.size() - 4) == ".fxp";
    EXPECT_FALSE(program ? plug->LoadFxpFile(path) : plug->LoadPresetTextFile(path)) << path;
    EXPECT_EQ(Body(*plug), before) << path;
    EXPECT_EQ(plug->GetPreset(9)->Name(), "Oldschool Bass Drum 1") << path;
    ASSERT_TRUE(plug->SelectPreset(9));
    EXPECT_EQ(Body(*plug), stored) << path << ": the stored preset changed";
    EXPECT_EQ(Bank(*plug), bankBefore) << path << ": a preset or its name changed";
    ASSERT_GT(plug->LoadStateChunk(&edited, 0), 0);
    ASSERT_EQ(Body(*plug), before);
  }
  // A program file whose state starts directly with its body is whole too.
  TempFolder::Write(folder / "bare.fxp", good.substr(0, 4) + std::string("\0\0\x15\x40", 4) + good.substr(8, 48) +
                                             std::string("\0\0\x15\x04", 4) + good.substr(68));
  EXPECT_TRUE(plug->LoadFxpFile(folder / "bare.fxp"));
}

// The opaque-chunk program file as JUCE-based hosts write it: "CcnK", a byte size of 0,
// "FPCh", format version 1, the plug-in's identifier and version, at byte 24 the host's
// program count (128) where this instrument writes its parameter count, the name in 28 bytes,
// at 56 the state's size and from 60 the state: the program chunk the host had from the
// instrument (the "tffp" header, then the state body).
TEST(ProgramFilesTest, OpaqueProgramFilesLoadWhateverTheirCountAndByteSizeHold) {
  TempFolder folder;
  auto donor = MakePlug();
  ASSERT_TRUE(donor->SelectPreset(63));
  donor->GetParam(P::kFilterCutoffFrequency)->Set(0.3);
  donor->HandleParamChange(P::kFilterCutoffFrequency);
  StateChunk state;
  donor->StartStateChunk(&state);
  ASSERT_TRUE(donor->SaveStateChunk(&state));
  const std::vector<std::uint8_t> body = Body(*donor);
  const auto file = [&](std::uint32_t byteSize, std::uint32_t count, bool nanInState) {
    std::string f = "CcnK";
    PutBigEndian(f, byteSize);
    f += "FPCh";
    PutBigEndian(f, 1);
    PutBigEndian(f, 0x6172746F);
    PutBigEndian(f, 10801);
    PutBigEndian(f, count);
    f += std::string("Cymbal from JUCE") + std::string(12, '\0');
    PutBigEndian(f, static_cast<std::uint32_t>(state.Size()));
    std::string bytes(reinterpret_cast<const char*>(state.Data()), static_cast<std::size_t>(state.Size()));
    if (nanInState) bytes.replace(8 + 4 + 8 * 600, 8, std::string("\0\0\0\0\0\0\xf8\x7f", 8));
    return f + bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
  };
  const Case cases[] = {
      {"JUCE's count and byte size", file(0, 128, false), true},
      {"no count, any byte size", file(0xFFFFFFFF, 0, false), true},
      {"JUCE's layout, a NaN in the state", file(0, 128, true), false},
  };
  for (const Case& c : cases) {
    TempFolder::Write(folder / "juce.fxp", c.bytes);
    auto plug = MakePlug();
    ASSERT_TRUE(plug->SelectPreset(3));
    const std::vector<std::uint8_t> before = Body(*plug);
    const std::vector<std::uint8_t> bankBefore = Bank(*plug);
    EXPECT_EQ(plug->LoadFxpFile(folder / "juce.fxp"), c.loads) << c.what;
    if (c.loads) {
      EXPECT_EQ(Body(*plug), body) << c.what;
      char name[vst::kVstMaxProgNameLen] = {};
      vst::AEffect* effect = plug->GetAEffect();
      effect->dispatcher(effect, vst::effGetProgramName, 0, 0, name, 0.0f);
      EXPECT_STREQ(name, "Cymbal from JUCE") << c.what;
    } else {
      EXPECT_EQ(Body(*plug), before) << c.what;
      EXPECT_EQ(Bank(*plug), bankBefore) << c.what;
    }
  }
}

TEST(ProgramFilesTest, FormatFollowsTheFilesOwnExtension) {
  struct Case {
    const char* path;
    bool programFile;
  };
  for (const Case& c : {Case{"Kick.FXP", true}, Case{"/a/b/kick.fxp", true}, Case{"kick.Fxp", true},
                        Case{"my.fxp.folder/kick.txt", false}, Case{"kick.fxp.qh", false},
                        Case{"kick.fxpx", false}, Case{"fxp", false}}) {
    EXPECT_EQ(IsProgramFilePath(c.path), c.programFile) << c.path;
  }
}

TEST(ProgramFilesTest, BackupNames) {
  const LocalTime t{2024, 3, 5, 7, 8, 9};
  struct Case {
    const char* path;
    int counter;
    const char* backup;
  };
  for (const Case& c : {Case{"presets/bass.qh", 1, "presets/bass_20240305_070809.qh"},
                        Case{"presets/bass.qh", 2, "presets/bass_20240305_070809_2.qh"},
                        Case{"kick.preset", 1, "kick_20240305_070809.pre"},
                        Case{"my.presets/bass", 1, "my.presets/bass_20240305_070809"},
                        Case{"a.b/kick.v1.fxp", 3, "a.b/kick.v1_20240305_070809_3.fxp"}}) {
    EXPECT_EQ(BackupPathFor(c.path, t, c.counter), c.backup) << c.path;
  }
}

TEST(ProgramFilesTest, BackupsKeepEveryOverwrittenVersion) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "my.presets");
  const std::string path = folder / "my.presets/bass";
  EXPECT_EQ(BackupExistingFile(path), "");  // nothing to back up yet
  EXPECT_TRUE(folder.Names(folder / "my.presets").empty());
  TempFolder::Write(path, "first");
  const std::string one = BackupExistingFile(path);
  TempFolder::Write(path, "second");
  const std::string two = BackupExistingFile(path);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  EXPECT_NE(one, two);
  EXPECT_EQ(TempFolder::Read(one), "first");
  EXPECT_EQ(TempFolder::Read(two), "second");
  EXPECT_EQ(one.rfind(path + "_", 0), 0u) << one;
  EXPECT_EQ(folder.Names(folder / "my.presets").size(), 3u);
  EXPECT_EQ(BackupExistingFile(folder / "my.presets"), "");  // a folder is no file
}

TEST(ProgramFilesTest, SaveIntoAReadOnlyFolderFailsAndChangesNothing) {
  TempFolder folder;
  const std::string locked = folder / "locked";
  std::filesystem::create_directory(locked);
  TempFolder::Write(locked + "/old.fxp", "old program");
  TempFolder::Write(locked + "/old.qh", "old text");
  chmod(folder.Path().c_str(), 0755);
  chmod(locked.c_str(), 0555);
  auto plug = MakePlug();
  // Each failed expectation sets one bit.
  auto attempt = [&] {
    int failures = 0;
    failures |= BackupExistingFile(locked + "/old.fxp").empty() ? 0 : 1;
    failures |= plug->SaveFxpFile(locked + "/old.fxp") ? 2 : 0;
    failures |= plug->SavePresetTextFile(locked + "/old.qh") ? 4 : 0;
    failures |= plug->ExportCurveCsv(locked + "/curve.csv") ? 8 : 0;
    return failures;
  };
  const int failures = AsOrdinaryUser(attempt);
  ASSERT_NE(failures, 64) << "could not become an ordinary user";
  EXPECT_EQ(failures, 0) << "bits: 1 backup made, 2 program file saved, 4 text saved, 8 curve exported";
  EXPECT_EQ(TempFolder::Read(locked + "/old.fxp"), "old program");
  EXPECT_EQ(TempFolder::Read(locked + "/old.qh"), "old text");
  EXPECT_EQ(folder.Names(locked), (std::vector<std::string>{"old.fxp", "old.qh"}));
}

TEST(ProgramFilesTest, AWriteProtectedFileIsNeitherReplacedNorBackedUp) {
  TempFolder folder;
  // Anyone may add files to the folder: only the files themselves are protected.
  chmod(folder.Path().c_str(), 0777);
  const std::vector<std::string> names = {"old.csv", "old.fxp", "old.qh"};
  auto plug = MakePlug();
  // As the file selector saves: the backup first. Each failed expectation sets one bit.
  auto attempt = [&] {
    int failures = 0;
    for (const std::string& name : names) failures |= BackupExistingFile(folder / name).empty() ? 0 : 1;
    failures |= plug->SaveFxpFile(folder / "old.fxp") ? 2 : 0;
    failures |= plug->SavePresetTextFile(folder / "old.qh") ? 4 : 0;
    failures |= plug->ExportCurveCsv(folder / "old.csv") ? 8 : 0;
    return failures;
  };
  struct Case {
    const char* what;
    mode_t mode;
    bool asOrdinaryUser;
  };
  for (const Case& c : {Case{"marked read-only", 0444, false}, Case{"another user's", 0644, true}}) {
    // Only root can make a file that the one saving may not write.
    if (c.asOrdinaryUser && geteuid() != 0) continue;
    for (const std::string& name : names) {
      TempFolder::Write(folder / name, "kept " + name);
      chmod((folder / name).c_str(), c.mode);
    }
    const int failures = c.asOrdinaryUser ? AsOrdinaryUser(attempt) : attempt();
    EXPECT_EQ(failures, 0) << c.what
                           << "; bits: 1 backup made, 2 program file saved, 4 text saved, 8 curve exported, "
                              "64 could not become an ordinary user";
    for (const std::string& name : names) EXPECT_EQ(TempFolder::Read(folder / name), "kept " + name) << c.what;
    EXPECT_EQ(folder.Names(), names) << c.what << ": a backup or a temporary file was left";
  }
}

TEST(ProgramFilesTest, ASaveThroughALinkWritesTheFileItNames) {
  namespace fs = std::filesystem;
  TempFolder folder;
  fs::create_directory(folder / "kept");
  fs::create_directory(folder / "chosen");
  auto plug = MakePlug();
  ASSERT_TRUE(plug->SelectPreset(40));
  for (const std::string name : {"bass.fxp", "bass.qh"}) {
    const std::string target = folder / ("kept/" + name);
    const std::string link = folder / ("chosen/" + name);
    TempFolder::Write(target, "old");
    fs::create_symlink("../kept/" + name, link);
    // As the file selector saves: the backup first, beside the path the user chose.
    const std::string backup = BackupExistingFile(link);
    EXPECT_EQ(fs::path(backup).parent_path(), fs::path(folder / "chosen")) << backup;
    EXPECT_EQ(TempFolder::Read(backup), "old");
    EXPECT_FALSE(fs::is_symlink(backup));
    EXPECT_TRUE(IsProgramFilePath(name) ? plug->SaveFxpFile(link) : plug->SavePresetTextFile(link)) << name;
    EXPECT_TRUE(fs::is_symlink(link)) << name;
    EXPECT_EQ(fs::read_symlink(link), fs::path("../kept/" + name));
    EXPECT_NE(TempFolder::Read(target), "old") << name;
  }
  EXPECT_EQ(folder.Names(folder / "kept"), (std::vector<std::string>{"bass.fxp", "bass.qh"}))
      << "a temporary file was left";
  auto other = MakePlug();
  ASSERT_TRUE(other->LoadFxpFile(folder / "chosen/bass.fxp"));
  EXPECT_EQ(Body(*other), Body(*plug));

  // A link to a file not there yet makes that file; a loop of links writes nothing.
  fs::create_symlink("fresh.qh", folder / "chosen/later.qh");
  EXPECT_TRUE(plug->SavePresetTextFile(folder / "chosen/later.qh"));
  EXPECT_TRUE(fs::is_symlink(folder / "chosen/later.qh"));
  EXPECT_TRUE(fs::is_regular_file(folder / "chosen/fresh.qh"));
  fs::create_symlink("loop-b.qh", folder / "chosen/loop-a.qh");
  fs::create_symlink("loop-a.qh", folder / "chosen/loop-b.qh");
  EXPECT_FALSE(plug->SavePresetTextFile(folder / "chosen/loop-a.qh"));
  EXPECT_TRUE(fs::is_symlink(folder / "chosen/loop-a.qh"));
}

TEST(ProgramFilesTest, NoReaderWaitsOnAFifoOrReadsADevice) {
  TempFolder folder;
  const std::string fifo = folder / "pipe.fxp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto plug = MakePlug();
  const std::vector<std::uint8_t> before = Body(*plug);
  Quarnholt::WaveformProvider waves;
  std::vector<double> table(Quarnholt::WaveformProvider::kCycleLength, 0.25);
  Quarnholt::Distortion::CurveValues curve{};
  struct Reader {
    const char* what;
    std::function<bool(const std::string&)> read;
    bool writes;  // tried on the FIFO only: a fault would replace the device
  };
  const Reader readers[] = {
      {"curve import", [&](const std::string& p) { return plug->ImportCurveCsv(p); }, false},
      {"curve file", [&](const std::string& p) { return Quarnholt::Distortion::ReadCurveCsv(p, curve); }, false},
      {"program file", [&](const std::string& p) { return plug->LoadFxpFile(p); }, false},
      {"preset text", [&](const std::string& p) { return plug->LoadPresetTextFile(p); }, false},
      {"user wave", [&](const std::string& p) { return waves.LoadUserWaveFile(p.c_str(), table.data()); }, false},
      {"backup", [&](const std::string& p) { return !BackupExistingFile(p).empty(); }, false},
      // Saving over a FIFO must not replace it by a file either.
      {"program file save", [&](const std::string& p) { return plug->SaveFxpFile(p); }, true},
      {"preset text save", [&](const std::string& p) { return plug->SavePresetTextFile(p); }, true},
  };
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    for (const Reader& r : readers) {
      if (r.writes && path != fifo) continue;
      EXPECT_TRUE(RefusedAtOnce(fifo, [&] { return r.read(path); })) << r.what << " of " << path;
    }
  }
  EXPECT_EQ(Body(*plug), before);
  EXPECT_EQ(table, std::vector<double>(table.size(), 0.25));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe.fxp"}) << "a backup or a file was left";
  struct stat info {};
  ASSERT_EQ(stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

TEST(ProgramFilesTest, FailedSaveLeavesTheOldFile) {
  TempFolder folder;
  auto plug = MakePlug();
  // A folder in the way of the file: nothing can replace it, and no temporary file stays.
  std::filesystem::create_directory(folder / "taken.fxp");
  EXPECT_FALSE(plug->SaveFxpFile(folder / "taken.fxp"));
  EXPECT_FALSE(plug->SavePresetTextFile(folder / "taken.fxp"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.fxp"));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"taken.fxp"});
  EXPECT_FALSE(plug->SaveFxpFile(""));
  EXPECT_FALSE(plug->SavePresetTextFile(std::string("a\0b.qh", 6)));
  // Replacing keeps the old file's permissions.
  TempFolder::Write(folder / "mine.qh", "old");
  chmod((folder / "mine.qh").c_str(), 0600);
  ASSERT_TRUE(plug->SavePresetTextFile(folder / "mine.qh"));
  struct stat info {};
  ASSERT_EQ(stat((folder / "mine.qh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ProgramFilesTest, CurveExport) {
  TempFolder folder;
  auto plug = MakePlug();
  plug->GetParam(P::kDistortionType)->Set(20.0 / 41.0);
  plug->HandleParamChange(P::kDistortionType);
  const std::string curve = plug->DisplayDistortionStage().DistortionUnit().CurveToText();
  struct Case {
    const char* name;
    bool written;
    const char* file;  // where it lands
  };
  for (const Case& c : {Case{"a.csv", true, "a.csv"}, Case{"b.CSV", true, "b.CSV"},
                        Case{"my.csv.bak", true, "my.csv.bak"}, Case{"plain", true, "plain.csv"},
                        Case{"c.txt", false, "c.txt"}, Case{"d.Csv", false, "d.Csv"}}) {
    EXPECT_EQ(plug->ExportCurveCsv(folder / c.name), c.written) << c.name;
    EXPECT_EQ(std::filesystem::exists(folder / c.file), c.written) << c.name;
    if (c.written) {
      EXPECT_EQ(TempFolder::Read(folder / c.file), curve) << c.name;
    }
  }
  EXPECT_FALSE(plug->ExportCurveCsv(folder.Path() + "/"));
  // What it writes is what the import reads.
  auto other = MakePlug();
  ASSERT_TRUE(other->ImportCurveCsv(folder / "a.csv"));
  EXPECT_EQ(other->DisplayDistortionStage().DistortionUnit().CurveToText(), curve);
}
