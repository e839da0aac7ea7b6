// The stored values of one sound: 161 doubles in record-slot order (not parameter order).
#pragma once

#include "base/ParameterIds.h"
#include "base/SharedValue.h"

struct ProgramValues {
  double slots[ProgramSlot::kCount] = {};

  ProgramValues() { SetDefaults(); }

  // The defaults of a fresh block; ProgramSlot::kUnused is left alone.
  void SetDefaults();

  double& operator[](int slot) { return slots[slot]; }
  double operator[](int slot) const { return slots[slot]; }
  // The plug-in's current values are written under the lock and read by the editor without it:
  // those writes go through Store and those reads through Load.
  void Store(int slot, double value) { StoreShared(slots[slot], value); }
  double Load(int slot) const { return LoadShared(slots[slot]); }

  // Parameter index -> record slot, or ProgramSlot::kNone for kNeverDeclared, the reserved indices and out-of-range.
  static constexpr int SlotForIndex(int index) { return ProgramSlot::SlotOf(index); }

  // The ratio of a +-12 semitone value v (the global transpose kept in kTransposeRatio, the
  // oscillators' pitch): 2^(1/12) to the power of the semitones, 0.5 to 2, exactly 1 at v = 0.5.
  static double TransposeRatio(double v);
};
