/*
 * Manages a FrameBuffer's heap block: growth that only enlarges, release, and zeroing of leading
 * frames.
 */
#include "base/FrameBuffer.h"

#include <algorithm>
#include <cstddef>
#include <new>

bool FrameBuffer::Grow(int frames) {
  if (frames <= size) return true;
  // Contents are not carried over, and on failure the old block and size stay.
  auto* block = new (std::nothrow) double[static_cast<std::size_t>(frames) * width];
  if (!block) return false;
  delete[] values;
  values = block;
  size = capacity = frames;
  return true;
}

void FrameBuffer::Release() {
  delete[] values;
  values = nullptr;
  size = capacity = 0;
}

void FrameBuffer::Clear(int frames) {
  // Requests past size are trimmed to size.
  const int n = std::min(frames, size);
  if (n > 0) std::fill(values, values + static_cast<std::size_t>(n) * width, 0.0);
}
