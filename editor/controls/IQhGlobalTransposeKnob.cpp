/*
 * A multi-frame knob whose double click moves the value to the next quarter above it, wrapping
 * from 1.0 back to 0.0.
 */
#include "editor/controls/IQhGlobalTransposeKnob.h"

#include "core/KromVelto.h"

IQhGlobalTransposeKnob::IQhGlobalTransposeKnob(KromVelto* plugin, int x, int y, int paramIdx,
                                               const BitmapStrip& bitmap, double gearing)
    : IKnobMultiControl(plugin, x, y, paramIdx, bitmap, gearing) {}

// Returns the first multiple of 0.25 strictly above v: 0.3 gives 0.5, 0.5 gives 0.75, and 1.0 or
// more gives 0.0.
double IQhGlobalTransposeKnob::NextQuarter(double v) {
  if (v < 0.25) return 0.25;
  if (v < 0.5) return 0.5;
  if (v < 0.75) return 0.75;
  if (v < 1.0) return 1.0;
  return 0.0;
}

void IQhGlobalTransposeKnob::MouseDoubleClicked(int, int, MouseState*) {
  SetValue(NextQuarter(GetValue()));
  MarkChanged(true);
}
