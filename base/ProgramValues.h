// The stored values of one sound: 161 doubles in record-slot order (not parameter order).
#pragma once

#include "base/SharedValue.h"

namespace ProgramSlot {
constexpr int kCount = 161;
constexpr int kNone = -1;
constexpr int kTransposeRatio = 160;  // 2^(2v - 1) of parameter 85, 0.5 to 2
}  // namespace ProgramSlot

struct ProgramValues {
  double slots[ProgramSlot::kCount] = {};

  ProgramValues() { SetDefaults(); }

  // The defaults of a fresh block; slot 100 (no parameter) is left alone.
  void SetDefaults();

  double& operator[](int slot) { return slots[slot]; }
  double operator[](int slot) const { return slots[slot]; }
  // The plug-in's current values are written under the lock and read by the editor without it:
  // those writes go through Store and those reads through Load.
  void Store(int slot, double value) { StoreShared(slots[slot], value); }
  double Load(int slot) const { return LoadShared(slots[slot]); }

  // Parameter index -> record slot, or ProgramSlot::kNone for 137, 139-159 and out-of-range.
  static int SlotForIndex(int index);
};
