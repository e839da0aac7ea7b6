// Fixtures shared by the drawing-kit tests.
#pragma once

#include <cstdint>

#include "platform/draw/LiceBitmap.h"

// A drawing surface inside a guard border: the surface wraps the middle of a larger bitmap, so any
// write outside the surface lands on the border and is seen.
class GuardedSurface {
 public:
  static constexpr uint32_t kGuard = 0xFF123456u;
  static constexpr int kBorder = 3;

  GuardedSurface(int width, int height, uint32_t fill)
      : m_Frame(width + 2 * kBorder, height + 2 * kBorder, kGuard),
        m_Surface(LiceBitmap::Wrap(m_Frame.Row(kBorder) + kBorder, width, height, m_Frame.RowSpan())) {
    m_Surface.Clear(fill);
  }
  GuardedSurface(const GuardedSurface&) = delete;
  GuardedSurface& operator=(const GuardedSurface&) = delete;

  LiceBitmap& Surface() { return m_Surface; }

  bool GuardIntact() const {
    for (int y = 0; y < m_Frame.Height(); ++y) {
      for (int x = 0; x < m_Frame.Width(); ++x) {
        const bool inside = x >= kBorder && y >= kBorder && x < kBorder + m_Surface.Width() &&
                            y < kBorder + m_Surface.Height();
        if (!inside && m_Frame.GetPixel(x, y) != kGuard) return false;
      }
    }
    return true;
  }

  // Pixels of the surface that are no longer fill.
  int CountChanged(uint32_t fill) const {
    int count = 0;
    for (int y = 0; y < m_Surface.Height(); ++y)
      for (int x = 0; x < m_Surface.Width(); ++x) count += m_Surface.GetPixel(x, y) != fill;
    return count;
  }

 private:
  LiceBitmap m_Frame;
  LiceBitmap m_Surface;
};
