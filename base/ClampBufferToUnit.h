// Clamps a block of samples (or a table) in place to [-1, 1].
#pragma once

// Every sample becomes max(-1, min(1, x)); a NaN becomes 1.0 through that order of operations.
void ClampBufferToUnit(double* samples, int count);
