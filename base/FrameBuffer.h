// A heap buffer of per-frame values (one or more doubles per frame), sized in frames, grown like
// StereoBuffer.
#pragma once

struct FrameBuffer {
  double* values = nullptr;
  int size = 0;      // frames
  int capacity = 0;  // frames
  int width = 1;     // doubles per frame

  explicit FrameBuffer(int valuesPerFrame = 1) : width(valuesPerFrame) {}
  ~FrameBuffer() { Release(); }
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  bool Grow(int frames);
  void Release();
  void Clear(int frames);
  double* Frame(int frame) { return values + static_cast<long>(frame) * width; }
};
