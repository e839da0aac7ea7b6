/*
 * Runs the fuzz targets without libFuzzer. For the requested number of cases, main picks one of
 * the target's seeds, applies either no mutation or one to six random mutations from Mutate, and
 * passes the result to LLVMFuzzerTestOneInput. A single mt19937_64 seeded from --seed drives every
 * choice, so the same seed and case count give the same sequence of inputs. g_Seed and g_Case are
 * shared with FuzzFinding, which prints them when a target aborts. Defining KV_LIBFUZZER compiles
 * main out and leaves only FuzzFinding.
 */
#include "fuzz/FuzzDriver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// Stays -1 until main's loop starts, so a finding raised while FuzzSeeds builds the seeds reports
// case -1.
long g_Case = -1;
std::uint64_t g_Seed = 0;

// One mutation of a byte string: flips, set bytes, boundary values in 32-bit fields, cuts,
// growth, and splices of another seed.
void Mutate(std::vector<std::uint8_t>& b, std::mt19937_64& rng,
            const std::vector<std::vector<std::uint8_t>>& seeds) {
  // Gives an index in [0, n) from rng; for n == 0 it returns 0 rather than taking a remainder by
  // zero.
  const auto pick = [&](std::size_t n) { return n ? static_cast<std::size_t>(rng() % n) : 0; };
  static constexpr std::uint32_t kBoundaries[] = {0u,          1u,          2u,          127u,
                                                  128u,        255u,        256u,        672u,
                                                  5380u,       0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                                  0x70666674u, 0x00010000u, 0x31506851u};
  switch (rng() % 8) {
    case 0:  // flip a bit
      if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      break;
    case 1:  // set a byte
      if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>(rng());
      break;
    case 2:  // a boundary value in a 32-bit field
      if (b.size() >= 4) {
        const std::uint32_t v = kBoundaries[rng() % std::size(kBoundaries)];
        // at is at most size - 4, so the four little-endian bytes written stay inside b; a size of
        // 10 gives at in 0..6.
        const std::size_t at = pick(b.size() - 3);
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
      }
      break;
    case 3:  // a non-finite or out-of-range double
      if (b.size() >= 8) {
        static constexpr std::uint64_t kDoubles[] = {0x7FF8000000000000ull, 0x7FF0000000000000ull,
                                                     0xFFF0000000000000ull, 0x4000000000000000ull,
                                                     0xBFF0000000000000ull, 0x0000000000000001ull};
        const std::uint64_t v = kDoubles[rng() % std::size(kDoubles)];
        const std::size_t at = pick(b.size() - 7);
        for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
      }
      break;
    case 4:  // cut
      // The new length is anything from 0 to the current size, so the input can become empty.
      b.resize(pick(b.size() + 1));
      break;
    case 5:  // grow
      for (std::size_t n = 1 + pick(16); n > 0; --n) b.push_back(static_cast<std::uint8_t>(rng()));
      break;
    case 6: {  // splice the tail of another seed
      // Relies on the seed list being non-empty, which main checks before the first case.
      const auto& other = seeds[pick(seeds.size())];
      const std::size_t at = pick(b.size() + 1);
      const std::size_t from = pick(other.size() + 1);
      // Keeps the first at bytes and appends other from index from to its end; from can equal
      // other.size(), which appends nothing.
      b.resize(at);
      b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
      break;
    }
    default: {  // drop or repeat a stretch
      if (b.size() < 2) break;
      const std::size_t at = pick(b.size());
      // n is at least 1 and at + n never passes the end: with size 10 and at 7, n is 1 to 3.
      const std::size_t n = 1 + pick(std::min<std::size_t>(64, b.size() - at));
      if (rng() % 2)
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
      else
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at),
                 b.begin() + static_cast<std::ptrdiff_t>(at + n));
      break;
    }
  }
}

}  // namespace

// Aborting rather than returning lets the same target code report findings under libFuzzer too;
// rerunning with --seed S and --cases of at least case + 1 repeats the failing input.
void FuzzFinding(const char* what) {
  std::fprintf(stderr, "fuzz finding (seed %llu, case %ld): %s\n", static_cast<unsigned long long>(g_Seed),
               g_Case, what);
  std::abort();
}

#ifndef KV_LIBFUZZER
int main(int argc, char** argv) {
  long cases = 200;
  // Arguments are read as flag-value pairs; a trailing flag without a value is ignored, and any
  // other flag ends with the usage message and status 2.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--cases") == 0) cases = std::strtol(argv[i + 1], nullptr, 10);
    else if (std::strcmp(argv[i], "--seed") == 0) g_Seed = std::strtoull(argv[i + 1], nullptr, 10);
    else {
      std::fprintf(stderr, "usage: %s [--cases N] [--seed S]\n", argv[0]);
      return 2;
    }
  }
  const std::vector<std::vector<std::uint8_t>> seeds = FuzzSeeds();
  if (seeds.empty()) {
    std::fprintf(stderr, "no seed inputs\n");
    return 1;
  }
  std::mt19937_64 rng(g_Seed);
  for (g_Case = 0; g_Case < cases; ++g_Case) {
    std::vector<std::uint8_t> input = seeds[rng() % seeds.size()];
    // Now and then a seed as it is, so the accepting paths keep being walked.
    const int mutations = rng() % 10 == 0 ? 0 : 1 + static_cast<int>(rng() % 6);
    for (int m = 0; m < mutations; ++m) Mutate(input, rng, seeds);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  // Reached only when no target aborted, since FuzzFinding never returns.
  std::printf("%ld cases, seed %llu: no finding\n", cases, static_cast<unsigned long long>(g_Seed));
  return 0;
}
#endif
