// The editor's pictures, drawn from nothing: knob strips, switches, buttons, display frames,
// backgrounds and the about page's artwork, in one style (dark brushed metal, soft gradients,
// one cyan accent). Frames stack vertically, the first for value 0.
#pragma once

#include <string>

#include "platform/draw/LiceBitmap.h"

namespace bitmapgen {

// Draws the bitmap a file name stands for with the given frame count and frame size; false
// when the name is not one of the editor's pictures.
bool DrawArtwork(const std::string& fileName, int frames, int frameWidth, int frameHeight, LiceBitmap& out);

}  // namespace bitmapgen
