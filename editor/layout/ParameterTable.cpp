#include "editor/layout/ParameterTable.h"

#include <array>

namespace {

constexpr int kTextBytes = PluginParameter::kTextBytes;
constexpr int kOscillatorCount = 3;
constexpr int kOscillatorRows = 21;
constexpr int kFirstUpper = kOscillatorCount * kOscillatorRows;  // 63
constexpr int kLastUpper = 138;

// Steps that only set six display decimals; the divisions give the nearest doubles.
constexpr double kThird = 1.0 / 3.0;
constexpr double kSixth = 1.0 / 6.0;
constexpr double kSeventh = 1.0 / 7.0;
constexpr double kReservedStep = 0.1;
constexpr double kSubOscMax = 1.259;

struct RowText {
  const char* name;
  const char* label;
  const char* group;
  double step;
};

// Oscillator 1; oscillators 2 and 3 are these with every '1' replaced by their own digit.
constexpr RowText kOscillator1[kOscillatorRows] = {
    {"Oscillator 1 On/Off", "", "OSC1", 1.0},
    {"Osc1 Waveform", "", "OSC1", 0.001},
    {"Osc1 Start Phase", "", "OSC1", 0.001},
    {"Osc1 Tune", "", "OSC1", 0.001},
    {"Osc1 Volume", "", "OSC1", 0.001},
    {"Osc1 Saturation", "", "OSC1", 0.001},
    {"Osc1 Pan", "", "OSC1", 0.001},
    {"Osc1 Pitch", "", "OSC1", 0.001},
    {"Osc1 Filter Balance", "", "OSC1", 0.001},
    {"Osc1 Filter Cutoff", "", "OSC1", 0.001},
    {"Osc1 Filter Rezo", "", "OSC1", 0.001},
    {"Osc1 Filter Type Left", "", "OSC1", 0.2},
    {"Osc1 Filter Type Right", "", "OSC1", 0.2},
    {"Osc1 LFO1 Freq.", "Hz", "OSC1", 0.001},
    {"Link All LFOs To LFO1", "", "OSC1", 0.001},
    {"Osc1 LFO1 Tempo Sync", "", "OSC1", 0.1},
    {"Osc1 LFO1 Waveform", "", "OSC1", 0.001},
    {"Osc1 LFO1 to Volume", "", "OSC1", 0.001},
    {"Osc1 LFO1 to Tune", "", "OSC1", 0.001},
    {"Osc1 LFO1 to Filter", "", "OSC1", 0.001},
    {"Osc1 LFO1 to Pan", "", "OSC1", 0.001},
};

// Indices 63-138 in order; 137 is the gap that is never declared (null name).
constexpr RowText kUpper[kLastUpper - kFirstUpper + 1] = {
    {"Volume Envelope Attack", "s", "", 0.001},           // 63
    {"Volume Envelope Decay", "s", "", 0.001},            // 64
    {"Volume Envelope Sustain", "%", "", 0.001},          // 65
    {"Volume Envelope Release", "s", "", 0.001},          // 66
    {"Volume Envelope Duration", "s", "", 0.001},         // 67
    {"Volume Envelope Velocity", "", "", 0.001},          // 68
    {"Volume Envelope Amount", "", "", 0.001},            // 69
    {"Filter Envelope Attack", "s", "", 0.001},           // 70
    {"Filter Envelope Decay", "s", "", 0.001},            // 71
    {"Filter Envelope Sustain", "%", "", 0.001},          // 72
    {"Filter Envelope Release", "s", "", 0.001},          // 73
    {"Filter Envelope Duration", "s", "", 0.001},         // 74
    {"Filter Envelope Velocity", "", "", 0.001},          // 75
    {"Filter Envelope Amount", "", "", 0.001},            // 76
    {"Filter Envelope To Distortion", "", "", 0.001},     // 77
    {"Filter Envelope To Dyn. Shaper", "", "", 0.001},    // 78
    {"ADSR Envelope Shape", "", "", 0.001},               // 79
    {"Sub-Osc Amount", "", "SUB-OSC", 0.001},             // 80
    {"Sub-Osc Solo", "", "SUB-OSC", 1.0},                 // 81
    {"Sub-Osc to Filter", "", "SUB-OSC", 1.0},            // 82
    {"Sub-Osc to FM", "", "SUB-OSC", 1.0},                // 83
    {"Sub-Osc Click", "", "SUB-OSC", 0.001},              // 84
    {"Global transpose", "", "", 0.001},                  // 85
    {"Note transpose mode", "", "", 0.1},                 // 86
    {"Pitch-Bend Range", "", "", kSeventh},               // 87
    {"Pitch Envelope On/Off", "", "", 1.0},               // 88
    {"Pitch Amount", "", "", 0.001},                      // 89
    {"Pitch Duration", "", "", 0.001},                    // 90
    {"Pitch Power", "", "", 0.001},                       // 91
    {"Pitch Down", "", "", 0.001},                        // 92
    {"Unison Voices", "", "", 0.001},                     // 93
    {"Unison Detune", "", "", 0.001},                     // 94
    {"FM 1.00 carrier amount", "", "FM", 0.001},          // 95
    {"EQ Bass Range", "", "EQ", 0.001},                   // 96
    {"EQ Mid Range", "", "EQ", 0.001},                    // 97
    {"EQ High Range", "", "EQ", 0.001},                   // 98
    {"EQ Low-Pass/High-Pass Filter", "", "EQ", 0.001},    // 99
    {"Distortion Unit On/Off", "", "DISTO", 1.0},         // 100
    {"Distortion Amount", "", "DISTO", 0.001},            // 101
    {"Distortion Type", "", "DISTO", 0.001},              // 102
    {"Distortion Mode", "", "DISTO", kThird},             // 103
    {"Distortion Curve Interpolation", "", "DISTO", 0.001},  // 104
    {"Dynamic Shaper Amount", "", "DISTO", 0.001},        // 105
    {"Dynamic Shaper Invert Shape", "", "DISTO", 1.0},    // 106
    {"Dynamic Shaper Waveform", "", "DISTO", kThird},     // 107
    {"Dynamic Shaper Mode", "", "DISTO", 0.001},          // 108
    {"Dynamic Shaper Polarity", "", "DISTO", kThird},     // 109
    {"Bit-Crash Quantization", "", "DISTO", 0.001},       // 110
    {"Sample-Rate Reduction", "", "DISTO", 0.001},        // 111
    {"Gate-Crack Level", "", "DISTO", 0.001},             // 112
    {"Filter Unit On/Off", "", "", 1.0},                  // 113
    {"Filter Input Drive", "", "", 0.001},                // 114
    {"Filter 1/2 Balance", "", "", 0.001},                // 115
    {"Filter Cutoff Frequency", "Hz", "", 0.001},         // 116
    {"Filter Resonance/Band-Width", "", "", 0.001},       // 117
    {"Filter 1 Type", "", "", 0.25},                      // 118
    {"Filter 2 Type", "", "", kSixth},                    // 119
    {"Filter FX Transition Speed", "", "", kThird},       // 120
    {"Modulation Fx Unit On/Off", "", "", 1.0},           // 121
    {"Ring Modulation Amount", "", "", 0.001},            // 122
    {"Ring Modulation Frequency", "Hz", "", 0.1},         // 123
    {"Ring Modulation Waveform", "", "", 0.2},            // 124
    {"Phaser Depth", "", "", 0.001},                      // 125
    {"Phaser Feedback", "", "", 0.001},                   // 126
    {"Phaser Rate", "Hz", "", 0.001},                     // 127
    {"Tempo Delay Amount", "", "DELAY", 0.001},           // 128
    {"Tempo Delay Feedback", "", "DELAY", 0.001},         // 129
    {"Tempo Delay Dump", "", "DELAY", 0.001},             // 130
    {"Tempo Delay Spread", "", "DELAY", 0.001},           // 131
    {"Bypass all effects", "", "Output Group", 1.0},      // 132
    {"Limit output", "", "", 1.0},                        // 133
    {"Output Stereo Panning", "", "Output Group", 0.001},  // 134
    {"Output Saturation", "", "Output Group", 0.001},     // 135
    {"Output Dry/Wet Mix", "", "Output Group", 0.001},    // 136
    {nullptr, "", "", 1.0},                               // 137
    {"Output Volume", "", "Output Group", 0.001},         // 138
};

constexpr int kReservedCount = ParameterIndex::kCount - ParameterIndex::kFirstReserved;  // 21
// "Reserved_Param_" and two digits for index - 139.
constexpr char kReservedName[] = "Reserved_Param_00";
constexpr int kReservedDigitsAt = sizeof kReservedName - 3;

struct Row {
  char name[kTextBytes];
  char group[kTextBytes];
  const char* label;
  double step;
  double max;
  bool declared;
};

constexpr int TextLength(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// Every text must fit the framework's 32-byte fields with their terminator.
constexpr bool AllTextsFit() {
  for (const RowText& t : kOscillator1) {
    if (TextLength(t.name) >= kTextBytes || TextLength(t.group) >= kTextBytes ||
        TextLength(t.label) >= kTextBytes)
      return false;
  }
  for (const RowText& t : kUpper) {
    if ((t.name && TextLength(t.name) >= kTextBytes) || TextLength(t.group) >= kTextBytes ||
        TextLength(t.label) >= kTextBytes)
      return false;
  }
  return true;
}
static_assert(AllTextsFit(), "a parameter text does not fit 31 characters");

// Copies `text`, writing `digit` for every '1' when `digit` is not 0.
constexpr void CopyTextReplacingOne(char (&out)[kTextBytes], const char* text, char digit) {
  int i = 0;
  for (; text[i] != '\0'; ++i) out[i] = (digit != '\0' && text[i] == '1') ? digit : text[i];
  out[i] = '\0';
}

constexpr void FillRow(Row& row, const RowText& text, char digit, double max) {
  CopyTextReplacingOne(row.name, text.name, digit);
  CopyTextReplacingOne(row.group, text.group, digit);
  row.label = text.label;
  row.step = text.step;
  row.max = max;
  row.declared = true;
}

constexpr std::array<Row, ParameterIndex::kCount> BuildTable() {
  std::array<Row, ParameterIndex::kCount> table{};
  for (Row& row : table) {
    row.label = "";
    row.step = 1.0;
    row.max = 1.0;
  }
  for (int osc = 0; osc < kOscillatorCount; ++osc) {
    const char digit = static_cast<char>('1' + osc);
    for (int offset = 0; offset < kOscillatorRows; ++offset)
      FillRow(table[osc * kOscillatorRows + offset], kOscillator1[offset], digit, 1.0);
  }
  for (int index = kFirstUpper; index <= kLastUpper; ++index) {
    const RowText& text = kUpper[index - kFirstUpper];
    if (!text.name) continue;
    FillRow(table[index], text, '\0', index == ParameterIndex::kSubOscAmount ? kSubOscMax : 1.0);
  }
  for (int n = 0; n < kReservedCount; ++n) {
    Row& row = table[ParameterIndex::kFirstReserved + n];
    FillRow(row, RowText{kReservedName, "", "Reserved", kReservedStep}, '\0', 1.0);
    row.name[kReservedDigitsAt] = static_cast<char>('0' + n / 10);
    row.name[kReservedDigitsAt + 1] = static_cast<char>('0' + n % 10);
  }
  return table;
}

constexpr std::array<Row, ParameterIndex::kCount> kTable = BuildTable();
static_assert(!kTable[ParameterIndex::kNeverDeclared].declared);

}  // namespace

bool IsDeclaredParameter(int index) {
  return index >= 0 && index < ParameterIndex::kCount && kTable[index].declared;
}

const char* ParameterName(int index) { return IsDeclaredParameter(index) ? kTable[index].name : ""; }

const char* ParameterLabel(int index) {
  return IsDeclaredParameter(index) ? kTable[index].label : "";
}

void DeclareParameter(PluginParameter& parameter, int index, const ProgramValues& current) {
  if (!IsDeclaredParameter(index)) return;
  const Row& row = kTable[index];
  const int slot = ProgramValues::SlotForIndex(index);
  const double defaultValue = slot == ProgramSlot::kNone ? 0.0 : current[slot];
  parameter.DeclareDouble(row.name, defaultValue, 0.0, row.max, row.step, row.label, row.group,
                          1.0);
}

void DeclareParameterRange(PluginParameter* parameters, int first, int last,
                           const ProgramValues& current) {
  if (!parameters) return;
  if (first < 0) first = 0;
  if (last >= ParameterIndex::kCount) last = ParameterIndex::kCount - 1;
  for (int index = first; index <= last; ++index) DeclareParameter(parameters[index], index, current);
}
