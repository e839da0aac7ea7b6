// The factory curve bank: every transfer table the instrument ships with (the 41 factory
// distortion curves, the linear ramp and the two saturator curves), computed once while the
// plug-in object is constructed and read-only afterwards. The random families draw from the
// shared generator reseeded with 1600, so the bank is identical on every machine and start.
#pragma once

#include <cstdint>
#include <memory>

namespace Quarnholt {

class DistortionDataProvider {
 public:
  // One table: count points (always 512) at data, owned by the bank. Position k belongs to
  // input 2k/511 - 1.
  struct Entry {
    std::uint16_t count = 0;
    double* data = nullptr;
  };

  static constexpr int kKeyCount = 82;  // keys 0..81, with gaps
  static constexpr std::uint16_t kPointCount = 512;
  static constexpr int kEntryCount = 44;
  static constexpr int kCurveTypeCount = 42;
  static constexpr int kOutputSaturatorEntry = 79;
  static constexpr int kInputSaturatorEntry = 81;

  // Allocates every entry and builds it.
  DistortionDataProvider();
  virtual ~DistortionDataProvider();
  DistortionDataProvider(const DistortionDataProvider&) = delete;
  DistortionDataProvider& operator=(const DistortionDataProvider&) = delete;

  // The process's one bank, built on first use (thread-safe) and never changed; leaves the calling
  // thread's generator as building a bank of its own would leave it.
  static const DistortionDataProvider& Shared();

  // Seeds the calling thread's generator with 1600 and builds every entry in its fixed order.
  void GenerateCurves();

  // The entry with this key, or null for a key the bank does not hold.
  const Entry* FindEntry(int key) const;

  // Bank key of a distortion curve type; 0 (the linear ramp) for ids outside 0..41.
  static int CurveTypeEntry(int type);

 private:
  double* Data(int key) { return m_entries[key].data; }

  // Odd table that follows x below the knee, bends over a knee of width kneeWidth around
  // threshold with the given ratio, and stays flat at the knee's last value above it.
  void BuildSoftKneeLimiter(double* data, double threshold, double kneeWidth, double ratio);

  void BuildShapers();           // keys 0..9
  void BuildFolds();             // keys 13..21
  void BuildRandomFamilies();    // keys 23..25 and 27..28, the only ones that draw
  void BuildSteppedFamilies();   // keys 29..39
  void BuildHarmonicFamilies();  // keys 42..50
  void BuildStoredAndSaturators();  // keys 60, 77, 79, 81

  Entry m_entries[kKeyCount];
  std::unique_ptr<double[]> m_storage;  // kEntryCount tables of kPointCount doubles
};

}  // namespace Quarnholt

// Scales data so that its largest magnitude equals peak; an all-zero table is left unchanged.
void NormalizePeak(double* data, int count, double peak);

// Two clamped running-average passes (forward, then backward). The seeds (data[0] - 1) / 4 and
// (data[n - 1] + 1) / 4 pull the ends of the table towards -1 and +1.
void SmoothTable(double* data, int count);

// data[k] = k * (2 / (count - 1)) - 1: the ramp from -1 to 1.
void FillLinearRamp(double* data, int count);
