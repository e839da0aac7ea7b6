// LFO cycles per beat of a tempo-sync step: 1/16 (step 1) doubling up to 16 (step 9); any other
// step gives 1.
#pragma once

double TempoSyncFactor(int step);
