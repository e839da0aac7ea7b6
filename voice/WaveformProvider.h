// The 41 oscillator waveforms: their numbers and names, the cycles behind the table-played ones
// (generated, stored and user waves), their band-limited wavetable sets, the text export used by
// the preset file and the small preview the editor draws.
//
// Numbers 0-5 are PolyBLEP shapes, 8 and 9 white and pink noise (the voice makes them), every
// other number is played from its WaveTableSet. User waves 1-10 may be replaced by the files
// "user01.raw" ... "user10.raw" (raw little-endian doubles) found in the user-wave directory;
// "user10.raw" also feeds user waves 11-13, which programs made for this instrument rely on.
#pragma once

#include <memory>
#include <string>

#include "voice/PolyBLEP.h"
#include "voice/WaveTableSet.h"

// How the voice and the provider play waveforms 0-5 with a PolyBLEP.
struct PolyBlepWaveform {
  int shape;            // PolyBLEP shape number
  double pulseWidth;    // fraction of the cycle
  double outputOffset;  // added to PolyBLEP::GetValue so narrow pulses swing between -1 and +1
};

inline constexpr int kPolyBlepWaveformCount = 6;
inline constexpr PolyBlepWaveform kPolyBlepWaveforms[kPolyBlepWaveformCount] = {
    {PolyBLEP::kSine, 0.5, 0.0},           // 0 "Sine"
    {PolyBLEP::kSawtooth, 0.5, 0.0},       // 1 "Sawtooth"
    {PolyBLEP::kRectangle, 0.5, 0.0},      // 2 "Pulse"
    {PolyBLEP::kRectangle, 0.25, -0.5},    // 3 "QuadPulse"
    {PolyBLEP::kRectangle, 0.125, -0.75},  // 4 "OctPulse"
    {PolyBLEP::kTriangle, 0.5, 0.0},       // 5 "Triangle"
};

// The waveform a parameter value 0..1 selects: floor(40v + 0.5), clamped to 0..40; a value that
// is not a number selects 0. Every index into the waveform tables goes through this.
int WaveformNumberFromValue(double value);

// "Sine" for any number outside 0..40.
const char* WaveformName(int number);

// Exact, case-sensitive; also accepts the older names "LQ Noize 1".."LQ Noize 3" and
// "Wavescape". Anything else gives 0.
int WaveformIndexFromName(const std::string& name);

namespace Quarnholt {

class WaveformProvider {
 public:
  static constexpr int kWaveformCount = 41;
  static constexpr int kCycleLength = 4096;  // samples per cycle
  static constexpr int kWhiteNoise = 8;
  static constexpr int kPinkNoise = 9;
  static constexpr int kFirstUserWave = 25;  // waveform number of user wave 1
  static constexpr int kUserWaveCount = 16;
  static constexpr int kUserWaveFileCount = 10;  // "user01.raw" ... "user10.raw"
  static constexpr int kLastWaveOfFileTen = 13;   // "user10.raw" feeds user waves 10 to this
  static constexpr int kPreviewPoints = 105;

  // Every cycle and set as they are without user files. They are computed once for the process,
  // by the first provider made, and shared by all providers.
  WaveformProvider();
  virtual ~WaveformProvider();
  WaveformProvider(const WaveformProvider&) = delete;
  WaveformProvider& operator=(const WaveformProvider&) = delete;

  const char* Name() const { return "waveforms"; }

  // Where LoadUserWaves looks for the user files; set it before GenerateBaseTables. Empty (the
  // state after construction) means DefaultUserWaveDirectory().
  void SetUserWaveDirectory(const std::string& directory) { m_userWaveDirectory = directory; }
  const std::string& UserWaveDirectory() const { return m_userWaveDirectory; }

  // The folder "waves" beside the instrument's library file; empty when the library's location
  // is unknown, in which case no user file is read at all.
  static std::string DefaultUserWaveDirectory();

  // Leaves the calling thread's generator as seeding it with 1800 and computing the generated
  // cycles leaves it, then reads the user files (LoadUserWaves). The generated cycles, the
  // louder ones scaled to a common peak, are the shared ones.
  void GenerateBaseTables();

  // Builds the band-limited sets of the user waves read from files; the other sets are shared.
  void BuildWaveTableSets();

  // User waves 1-10 from "user01.raw" ... "user10.raw", and 11-13 from "user10.raw" as well
  // (each read on its own, so a missing file leaves each built-in cycle); then user waves 1-13
  // scaled to the peak 0.998777. User waves 14-16 keep their built-in cycles. Forgets the files
  // read before.
  void LoadUserWaves();

  // Reads one user file into table (kCycleLength doubles). False, with the table untouched, for
  // an empty path or table, or a file that is missing, not a regular file (a FIFO or a device is
  // refused without being waited on or read) or unreadable. At most
  // the first kCycleLength doubles are read (the file's size is never asked); every sample that
  // is not finite becomes 0. A shorter file is stretched over the whole table, wrapping around
  // to its first sample at the end; an empty one leaves the table as it was.
  bool LoadUserWaveFile(const char* path, double* table);

  // The set of a waveform number (clamped to 0..40); the sets of 0-5, 8 and 9 are empty.
  const WaveTableSet& Set(int waveform) const;

  // The cycle a table-played waveform is built from (4096 samples); null for 0-5, 8 and 9.
  const double* BaseCycle(int waveform) const;

  // 4096 numbers with 10 decimals joined by "," for the preset file's waveform line; the same
  // text every time for one waveform (the white noise's listing too), so a loaded preset saves
  // back to the text it was loaded from.
  std::string WaveToText(double waveformValue) const;

  // kPreviewPoints samples of one cycle starting at phaseCycles (wrapped into [0, 1)).
  void RenderPreview(double waveformValue, double phaseCycles, double* out) const;

  // The built-in cycle of user wave n (1-16), as it is before any file or scaling.
  static void BuiltInUserWave(int n, double* table);

 private:
  struct SharedCycles;
  static const SharedCycles& Shared();
  static bool IsTablePlayed(int waveform);
  static void FillStoredCycles(double* cycles);
  // User wave n's cycle (1-16) as it is without a file, scaled when it is one of the louder ones.
  static void MakeUserCycle(double* cycles, int n);
  // Every other cycle, the louder ones scaled; seeds the calling thread's generator with 1800
  // and draws from it.
  static void GenerateCycles(double* cycles);
  void UseSharedCycles();

  // Each waveform's cycle and set: the process's shared ones, or this provider's own for a user
  // wave read from a file, so that a file read by one instance never leaks into another.
  const double* m_cycle[kWaveformCount] = {};
  const WaveTableSet* m_set[kWaveformCount] = {};
  std::unique_ptr<double[]> m_ownCycles;  // kUserWaveCount cycles, made when a file is read
  std::unique_ptr<WaveTableSet[]> m_ownSets;
  std::string m_userWaveDirectory;
};

}  // namespace Quarnholt
