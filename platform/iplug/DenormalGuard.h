// Flushes denormals to zero (FTZ and DAZ) for the lifetime of the guard, then restores the
// caller's floating-point mode: decaying filters and envelopes would otherwise crawl.
#pragma once

#include <xmmintrin.h>

class DenormalGuard {
 public:
  DenormalGuard() : m_Saved(_mm_getcsr()) { _mm_setcsr(m_Saved | kFlushToZero | kDenormalsAreZero); }
  ~DenormalGuard() { _mm_setcsr(m_Saved); }
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned m_Saved;
};
