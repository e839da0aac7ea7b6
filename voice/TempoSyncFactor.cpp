/*
 * Steps 1 to 9 index the table at step - 1; any other step returns 1.
 */
#include "voice/TempoSyncFactor.h"

double TempoSyncFactor(int step) {
  static constexpr double kFactors[] = {0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0};
  if (step < 1 || step > 9) return 1.0;
  return kFactors[step - 1];
}
