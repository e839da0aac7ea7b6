// Heap sample buffers sized to the host's block size. They only grow (contents are not kept when
// they do) and keep the old block when an allocation fails.
#pragma once

struct StereoBuffer {
  double* left = nullptr;
  double* right = nullptr;
  int size = 0;      // frames
  int capacity = 0;  // frames

  StereoBuffer() = default;
  ~StereoBuffer() { Release(); }
  StereoBuffer(const StereoBuffer&) = delete;
  StereoBuffer& operator=(const StereoBuffer&) = delete;

  // Reallocates both channels to frames when frames exceeds size; false when that failed.
  bool Grow(int frames);
  void Release();
  void Clear(int frames);
};
