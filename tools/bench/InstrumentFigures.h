// The figures kv_bench prints before its benchmarks: the instrument's speed, idle cost,
// construction time and memory, beside the figures before the speed-up.
#pragma once

void PrintInstrumentFigures();
