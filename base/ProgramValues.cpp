#include "base/ProgramValues.h"

namespace {

constexpr int kOscillatorSlots = 21;

// Inside an oscillator group the pitch (offset 7) is stored before tune, volume, saturation, pan.
constexpr int kOscillatorOffsetToSlot[kOscillatorSlots] = {0,  1,  2,  4,  5,  6,  7,
                                                           3,  8,  9,  10, 11, 12, 13,
                                                           14, 15, 16, 17, 18, 19, 20};

constexpr double kOscillatorDefaults[kOscillatorSlots] = {
    0.0, 0.0, 0.5, 0.5, 0.5, 1.0, 0.0, 0.5, 0.0, 1.0, 0.0,
    0.0, 0.75, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

struct SlotDefault {
  int slot;
  double value;
};

constexpr SlotDefault kOtherDefaults[] = {
    {63, 0.01}, {64, 0.5},  {65, 0.2},  {66, 0.05}, {67, 0.2},  {68, 1.0},  {69, 1.0},
    {70, 0.01}, {71, 0.5},  {72, 0.2},  {73, 0.05}, {74, 0.2},  {75, 1.0},  {76, 1.0},
    {77, 0.0},  {78, 0.0},  {79, 0.3},  {80, 0.0},  {81, 0.0},  {82, 0.0},  {83, 0.0},
    {84, 0.0},  {85, 1.0},  {86, 0.0},  {87, 0.0},  {88, 0.0},  {89, 0.0},  {90, 0.0},
    {91, 0.125}, {92, 0.0}, {93, 0.5},  {94, 4.0 / 9.0}, {95, 1.0 / 6.0},
    {96, 0.5},  {97, 0.5},  {98, 0.5},  {99, 0.5},  {101, 1.0}, {102, 0.0}, {103, 0.0},
    {104, 1.0}, {105, 0.0}, {106, 0.0}, {107, 0.0}, {108, 1.0}, {109, 1.0}, {110, 1.0},
    {111, 0.0}, {112, 0.0}, {113, 0.0}, {114, 0.5}, {115, 1.0}, {116, 1.0}, {117, 0.0},
    {118, 0.0}, {119, 0.0}, {120, 0.0}, {121, 0.0}, {122, 0.0}, {123, 0.0}, {124, 0.0},
    {125, 0.0}, {126, 0.25}, {127, 0.5}, {128, 0.0}, {129, 0.0}, {130, 0.0}, {131, 1.0},
    {132, 0.5}, {133, 0.0}, {134, 0.0}, {135, 0.5}, {136, 0.0}, {137, 1.0}, {138, 0.5},
    {ProgramSlot::kTransposeRatio, 1.0}};

// Parameters 63 to 138 (those outside the oscillator groups), by index - 63.
constexpr int kUpperIndexToSlot[] = {
    63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,
    81,  82,  83,  84,                                      // 63-84 keep their slot
    93,  94,  95,                                           // 85-87
    85,  86,  87,  88,  89,                                 // 88-92
    90,  91,  92,                                           // 93-95
    96,  97,  98,  99,                                      // 96-99
    116,                                                    // 100
    112, 113, 114, 115,                                     // 101-104
    117, 118, 119, 120, 121,                                // 105-109
    109, 110, 111,                                          // 110-112
    101, 102, 103, 104, 105, 106, 107, 108,                 // 113-120
    128,                                                    // 121
    122, 123, 124, 125, 126, 127,                           // 122-127
    129, 130, 131, 132, 133, 134, 135, 136, 137,            // 128-136
    ProgramSlot::kNone,                                     // 137
    138};                                                   // 138
static_assert(sizeof kUpperIndexToSlot / sizeof kUpperIndexToSlot[0] == 138 - 63 + 1);

}  // namespace

void ProgramValues::SetDefaults() {
  for (int osc = 0; osc < 3; ++osc) {
    for (int i = 0; i < kOscillatorSlots; ++i) slots[osc * kOscillatorSlots + i] = kOscillatorDefaults[i];
  }
  slots[0] = 1.0;  // only oscillator 1 sounds in a fresh block
  for (int s = 139; s < ProgramSlot::kTransposeRatio; ++s) slots[s] = 0.0;
  for (const SlotDefault& d : kOtherDefaults) slots[d.slot] = d.value;
}

int ProgramValues::SlotForIndex(int index) {
  if (index < 0 || index > 138) return ProgramSlot::kNone;
  if (index < 63) {
    const int base = (index / kOscillatorSlots) * kOscillatorSlots;
    return base + kOscillatorOffsetToSlot[index - base];
  }
  return kUpperIndexToSlot[index - 63];
}
