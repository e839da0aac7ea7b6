// A bitmap of one or more frames stacked vertically, as the editor loads it by resource number.
// The bitmap belongs to the process-wide bitmap cache and lives until the library unloads; its
// pixels are decoded when first drawn.
#pragma once

#include "platform/draw/DrawTypes.h"
#include "platform/iplug/BitmapCache.h"

struct BitmapStrip {
  const SharedBitmap* Bitmap = nullptr;
  int Width = 0;   // pixels, the whole strip
  int Height = 0;  // pixels, the whole strip
  int Frames = 1;

  bool IsValid() const { return Bitmap && Frames > 0; }
  int FrameHeight() const { return Frames > 0 ? Height / Frames : Height; }
  // Frame index clamped to the strip.
  IntRect FrameRect(int frame) const {
    const int n = Frames > 0 ? Frames : 1;
    const int f = frame < 0 ? 0 : (frame >= n ? n - 1 : frame);
    const int h = FrameHeight();
    return IntRect{0, f * h, Width, (f + 1) * h};
  }
  // The frame nearest to a normalised value, 0 for value 0 and the last for value 1.
  int FrameForValue(double value) const {
    if (Frames <= 1 || !(value > 0.0)) return 0;
    if (value >= 1.0) return Frames - 1;
    return static_cast<int>(0.5 + value * (Frames - 1));
  }
};
