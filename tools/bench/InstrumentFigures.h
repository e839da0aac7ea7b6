// The figures kv_bench prints before its benchmarks: the instrument's speed on held chords and on
// a busy note pattern, beside the peer instruments measured in the same run, then its idle cost,
// construction time and memory.
#pragma once

#include <string>

struct FigurePeers {
  // Debian's packages amsynth and zynaddsubfx-vst put them here.
  std::string amsynthPath = "/usr/lib/vst/amsynth_vst.so";
  std::string zynPath = "/usr/lib/vst/ZynAddSubFX.so";
};

void PrintInstrumentFigures(const FigurePeers& peers);
