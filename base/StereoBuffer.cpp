/*
 * Allocates, frees and zeroes the paired left and right arrays of StereoBuffer, always replacing
 * both together.
 */
#include "base/StereoBuffer.h"

#include <algorithm>
#include <new>

bool StereoBuffer::Grow(int frames) {
  if (frames <= size) return true;
  auto* l = new (std::nothrow) double[frames];
  auto* r = new (std::nothrow) double[frames];
  // One failed allocation frees the other and leaves the old arrays and size in place.
  if (!l || !r) {
    delete[] l;
    delete[] r;
    return false;
  }
  delete[] left;
  delete[] right;
  left = l;
  right = r;
  size = capacity = frames;
  return true;
}

void StereoBuffer::Release() {
  delete[] left;
  delete[] right;
  left = right = nullptr;
  size = capacity = 0;
}

void StereoBuffer::Clear(int frames) {
  const int n = std::min(frames, size);
  if (n <= 0) return;
  std::fill(left, left + n, 0.0);
  std::fill(right, right + n, 0.0);
}
