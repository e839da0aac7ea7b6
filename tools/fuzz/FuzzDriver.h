// A seeded driver for the fuzz targets: mutates each target's seed inputs for a fixed number of
// cases, so the test command runs them reproducibly without libFuzzer. A target defines
// LLVMFuzzerTestOneInput (so it can also be built with clang's -fsanitize=fuzzer, which brings
// its own main) and FuzzSeeds; it reports a finding by aborting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Valid inputs the driver starts from.
std::vector<std::vector<std::uint8_t>> FuzzSeeds();

// Prints a finding with the case that produced it and aborts.
[[noreturn]] void FuzzFinding(const char* what);
