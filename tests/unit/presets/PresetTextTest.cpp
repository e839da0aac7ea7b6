#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "presets/FactoryPresets.h"
#include "presets/ProgramFiles.h"
#include "presets/VstXSynthProgram.h"
#include "tests/unit/presets/TempFolder.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;

namespace {

using Quarnholt::VstXSynthProgram;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A text as the writer lays it out for a fresh record, with one line replaced (or removed when
// replacement is null) at a 0-based line number.
std::string FreshTextWith(int lineNumber, const char* replacement) {
  std::string text;
  const std::vector<std::string> lines = Lines(VstXSynthProgram().ToText("", ""));
  for (int n = 0; n < static_cast<int>(lines.size()); ++n) {
    if (n != lineNumber)
      text += lines[n] + "\n";
    else if (replacement)
      text += std::string(replacement) + "\n";
  }
  return text;
}

}  // namespace

TEST(PresetTextTest, FactoryProgramZeroLineByLine) {
  const VstXSynthProgram program = BuildFactoryPresets()[0];
  const std::vector<std::string> lines = Lines(program.ToText("0.5,0.25", "1,2"));
  ASSERT_EQ(lines.size(), 163u);
  struct Line {
    int number;  // 1-based, as in the file
    const char* text;
  };
  const Line expected[] = {
      {1, "Name = Basic Bass Drum 1 (soft);"},
      {2, "Osc1OnOff = 1;"},
      {3, "OscWaveform1 = Sine;"},
      {4, "OscPhase1 = 0.5;"},
      {5, "OscFreq1 = 0.5;"},
      {17, "Osc1LfoTempoSync = 0.555556;"},  // 5/9 with six significant digits
      {65, "EnvAttack = 0;"},
      {69, "EnvDuration = 0.2;"},
      {86, "BassLayerClick = 0.1;"},
      {103, "Distortion = 0;"},
      {104, "DistortionType = Linear;"},
      {120, "FilterMode1 = RBJ LowPass;"},
      {121, "FilterMode2 = Chebyshev HighPass 12dB;"},
      {139, "HqFilter = 0;"},
      {141, "Reserved_00 = 0;"},
      {161, "Reserved_20 = 0;"},
      {162, "DistortionCurveData = 0.5,0.25;"},
      {163, "OscWaveData = 1,2;"},
  };
  for (const Line& e : expected) EXPECT_EQ(lines[e.number - 1], e.text) << "line " << e.number;
  // Every parameter line names its key in index order.
  for (int i = 0; i < P::kCount; ++i)
    EXPECT_EQ(lines[i + 1].rfind(program.KeyOf(i) + " = ", 0), 0u) << "line " << i + 2;
}

TEST(PresetTextTest, ReadsPositionallyAndByTheWritersLayout) {
  // Line numbers are 0-based here: line e + 1 holds parameter index e.
  struct Case {
    const char* what;
    int line;
    const char* replacement;  // null removes the line
    int index;
    double expected;
  };
  constexpr int kAttack = P::kVolumeEnvelopeAttack;
  constexpr int kDecay = P::kVolumeEnvelopeDecay;
  constexpr int kWaveform2 = P::OscillatorParameter(1, Row::kWaveform);
  const VstXSynthProgram fresh;
  const Case cases[] = {
      {"selector by name", P::kFilter1Type + 1, "FilterMode1 = RBJ HighPass;", P::kFilter1Type, 1.0 / 3.0},
      {"waveform by name", kWaveform2 + 1, "OscWaveform2 = User16;", kWaveform2, 1.0},
      {"curve type by name", P::kDistortionType + 1, "DistortionType = Noise-Gate 1;", P::kDistortionType, 1.0},
      {"no blank after = loses a character", P::kFilter1Type + 1, "FilterMode1=RBJ HighPass;", P::kFilter1Type, 0.0},
      {"blank before = only", kDecay + 1, "EnvDecay =0.7;", kDecay, 0.7},
      {"nothing between = and ; is unused", kAttack + 1, "EnvAttack = ;", kAttack, fresh.GetValueByIndex(kAttack)},
      {"above 1 is clamped", P::kSubOscAmount + 1, "BassLayerAmount = 1.2;", P::kSubOscAmount, 1.0},
      {"a comma ends the number", kDecay + 1, "EnvDecay = 0,7;", kDecay, 0.0},
      {"the longest numeric prefix", kDecay + 1, "EnvDecay = 0.25abc;", kDecay, 0.25},
      {"another key is unused", kDecay + 1, "EnvAttack = 0.9;", kDecay, fresh.GetValueByIndex(kDecay)},
      // The line before EnvAttack's missing: EnvAttack's line lands where the last oscillator
      // parameter is expected and every later line is one early; only keys that hold the
      // expected key are used ("Distortion" in "DistortionType").
      {"missing line shifts", kAttack, nullptr, P::kDistortionAmount, 0.0},
      {"missing line keeps later values", kAttack, nullptr, P::kOutputVolume, fresh.GetValueByIndex(P::kOutputVolume)},
  };
  for (const Case& c : cases) {
    VstXSynthProgram program;
    std::string curve;
    ASSERT_TRUE(program.FromText(FreshTextWith(c.line, c.replacement), curve)) << c.what;
    EXPECT_NEAR(program.GetValueByIndex(c.index), c.expected, 1e-15) << c.what;
  }
}

TEST(PresetTextTest, NameLineDataLinesAndSlotlessParameters) {
  VstXSynthProgram program;
  std::string curve = "untouched";
  std::string text = FreshTextWith(0, "Name = A;B;");
  text += "DistortionCurveData = 1,2,3;\n";  // a later curve line replaces the earlier one
  ASSERT_TRUE(program.FromText(FreshTextWith(-1, ""), curve));
  EXPECT_EQ(curve, "untouched");  // an empty curve line is no curve line
  ASSERT_TRUE(program.FromText(text, curve));
  EXPECT_EQ(program.Name(), "A");
  EXPECT_EQ(curve, "1,2,3");

  // An empty name keeps the record's; a long one is cut to 32 characters.
  VstXSynthProgram unnamed;
  ASSERT_TRUE(unnamed.FromText(FreshTextWith(0, "Name = ;"), curve));
  EXPECT_EQ(unnamed.Name(), "Basic Bass Drum");
  ASSERT_TRUE(unnamed.FromText(FreshTextWith(0, "Name = 0123456789012345678901234567890123456789;"), curve));
  EXPECT_EQ(unnamed.Name(), "01234567890123456789012345678901");

  // HqFilter and the reserved indices have no slot: their lines change nothing.
  VstXSynthProgram unchanged;
  ASSERT_TRUE(unchanged.FromText(FreshTextWith(-1, ""), curve));
  const ProgramValues before = unchanged.Values();
  VstXSynthProgram reserved;
  ASSERT_TRUE(reserved.FromText(FreshTextWith(P::kFirstReserved + 5 + 1, "Reserved_05 = 1;"), curve));
  ASSERT_TRUE(reserved.FromText(FreshTextWith(P::kHqFilter + 1, "HqFilter = 7;"), curve));
  for (int s = 0; s < ProgramSlot::kCount; ++s) EXPECT_EQ(reserved.Values()[s], before[s]) << s;
}

TEST(PresetTextTest, NonFiniteNumbersTakeTheGivenValues) {
  VstXSynthProgram fallback;
  fallback.SetValueByIndex(P::kVolumeEnvelopeDecay, 0.125);
  fallback.SetValueByIndex(P::kVolumeEnvelopeSustain, 0.375);
  fallback.SetValueByIndex(P::kVolumeEnvelopeRelease, 0.625);
  const char* const lines[] = {"EnvDecay = nan;", "EnvSustain = -inf;", "EnvRelease = 1e999;"};
  for (int k = 0; k < 3; ++k) {
    VstXSynthProgram program;
    std::string curve;
    const int index = P::kVolumeEnvelopeDecay + k;
    ASSERT_TRUE(program.FromText(FreshTextWith(index + 1, lines[k]), curve, &fallback)) << lines[k];
    EXPECT_EQ(program.GetValueByIndex(index), fallback.GetValueByIndex(index)) << lines[k];
    // Without fallback values the line is passed over.
    VstXSynthProgram plain;
    ASSERT_TRUE(plain.FromText(FreshTextWith(index + 1, lines[k]), curve));
    EXPECT_EQ(plain.GetValueByIndex(index), VstXSynthProgram().GetValueByIndex(index)) << lines[k];
  }
}

TEST(PresetTextTest, WhatIsNoPresetTextIsRefusedAndChangesNothing) {
  const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR; = Name", 24);
  const char* const texts[] = {"",           "\n",         "EnvAttack = 0.5;\n", "Name = x\n",
                               "x = Name;\n", "MyName = x;\n"};
  std::vector<std::string> cases(std::begin(texts), std::end(texts));
  cases.push_back(binary);
  cases.push_back(std::string("Name = x;\n\0\0", 12));
  for (const std::string& text : cases) {
    VstXSynthProgram program;
    program.SetValueByIndex(P::OscillatorParameter(0, Row::kVolume), 0.9);
    std::string curve = "kept";
    EXPECT_FALSE(program.FromText(text, curve)) << text;
    EXPECT_EQ(program.GetValueByIndex(P::OscillatorParameter(0, Row::kVolume)), 0.9);
    EXPECT_EQ(program.Name(), "Basic Bass Drum");
    EXPECT_EQ(curve, "kept");
  }
}

TEST(PresetTextTest, FileRoundTripKeepsSixDigitsAndTheCurveText) {
  TempFolder folder;
  VstXSynthProgram written = BuildFactoryPresets()[5];
  written.SetValueByIndex(P::OscillatorParameter(0, Row::kVolume), 5.0 / 9.0);
  written.SetValueByIndex(P::kFilter1Type, 2.0 / 3.0);
  written.SetName("Crunch; with\nbreaks");
  const std::string curveText = "-1.0000000000,0.1234567891";
  ASSERT_TRUE(written.WriteTextFile(folder / "crunch.qh", curveText, "0.5"));
  VstXSynthProgram read;
  std::string curve;
  ASSERT_TRUE(read.ReadTextFile(folder / "crunch.qh", curve));
  EXPECT_EQ(curve, curveText);
  EXPECT_EQ(read.Name(), "Crunch  with breaks");
  EXPECT_EQ(read.GetValueByIndex(P::OscillatorParameter(0, Row::kVolume)), 0.555556);
  for (int i = 0; i < P::kCount; ++i) {
    if (i == P::kSubOscAmount) continue;
    const double v = written.GetValueByIndex(i);
    EXPECT_NEAR(read.GetValueByIndex(i), v, 5e-6 * std::max(std::abs(v), 1e-4)) << i;
  }
  // The sub-oscillator amount is held normalised.
  EXPECT_NEAR(read.GetValueByIndex(P::kSubOscAmount) * Quarnholt::kSubOscAmountMax, written.GetValueByIndex(P::kSubOscAmount), 1e-6);
  // The writer leaves no file of its own behind.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"crunch.qh"});
}

TEST(PresetTextTest, UnreadableFilesAreRefused) {
  TempFolder folder;
  VstXSynthProgram program;
  std::string curve;
  EXPECT_FALSE(program.ReadTextFile("", curve));
  EXPECT_FALSE(program.ReadTextFile(folder / "missing.qh", curve));
  EXPECT_FALSE(program.ReadTextFile(folder.Path(), curve));
  EXPECT_FALSE(program.WriteTextFile("", "", ""));
  EXPECT_FALSE(program.WriteTextFile(folder / "no-such-folder/x.qh", "", ""));
}

// A preset file is written byte for byte the same on every system, and one saved with CR LF line
// ends (by an editor, or by an older Windows build) reads as the LF form does.
TEST(PresetTextTest, LineEndsAreTheWritersOnEverySystemAndCrLfReadsAlike) {
  const auto presets = BuildFactoryPresets();
  const VstXSynthProgram& source = presets[80];
  TempFolder folder;
  const std::string path = folder.Path() + "/acid.qh";
  ASSERT_TRUE(source.WriteTextFile(path, "", ""));
  std::string written;
  ASSERT_TRUE(ReadWholeFile(path, written, 1 << 20));
  EXPECT_EQ(written, source.ToText("", ""));
  EXPECT_EQ(written.find('\r'), std::string::npos);

  std::string crlf;
  for (char c : written) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  VstXSynthProgram fromLf, fromCrLf;
  std::string curveLf, curveCrLf;
  ASSERT_TRUE(fromLf.FromText(written, curveLf));
  ASSERT_TRUE(fromCrLf.FromText(crlf, curveCrLf));
  EXPECT_EQ(fromCrLf.Name(), fromLf.Name());
  EXPECT_EQ(curveCrLf, curveLf);
  for (int index = 0; index < P::kCount; ++index)
    EXPECT_EQ(fromCrLf.GetValueByIndex(index), fromLf.GetValueByIndex(index)) << index;
}
