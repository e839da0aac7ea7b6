// kv_bench: first the instrument's headline figures, then the benchmarks.
// "--figures-only" prints the figures alone; "--no-figures" runs the benchmarks alone;
// "--amsynth PATH" and "--zyn PATH" name the peer libraries the figures are measured beside.
#include <benchmark/benchmark.h>

#include <cstring>

#include "InstrumentFigures.h"

int main(int argc, char** argv) {
  bool figures = true;
  bool benchmarks = true;
  FigurePeers peers;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--amsynth") == 0 && i + 1 < argc) {
      peers.amsynthPath = argv[++i];
    } else if (std::strcmp(argv[i], "--zyn") == 0 && i + 1 < argc) {
      peers.zynPath = argv[++i];
    } else if (std::strcmp(argv[i], "--figures-only") == 0) {
      benchmarks = false;
    } else if (std::strcmp(argv[i], "--no-figures") == 0) {
      figures = false;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (figures) PrintInstrumentFigures(peers);
  if (!benchmarks) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
