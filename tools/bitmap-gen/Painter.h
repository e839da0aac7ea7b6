// Antialiased shapes, gradients and text for drawing the editor's bitmaps onto drawing-kit
// bitmaps: every shape is a signed distance (negative inside), turned into coverage at the
// pixel's centre and blended over what is there.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/draw/DrawTypes.h"
#include "platform/draw/LiceBitmap.h"

namespace bitmapgen {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;  // 0..255 for r, g, b; 0..1 for a
  uint32_t Pixel() const;
  Colour WithAlpha(float alpha) const { return Colour{r, g, b, alpha}; }
  Colour Scaled(float k) const { return Colour{r * k, g * k, b * k, a}; }
};
Colour Mix(const Colour& x, const Colour& y, float t);
Colour Rgb(int r, int g, int b, float a = 1.0f);

using Distance = std::function<float(float x, float y)>;
using Shader = std::function<Colour(float x, float y)>;

float RoundBox(float x, float y, float left, float top, float right, float bottom, float radius);
float Circle(float x, float y, float cx, float cy, float radius);
float Segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth);
float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy);
// An arc of a ring with round ends, angles in radians clockwise from 12 o'clock.
float Arc(float x, float y, float cx, float cy, float radius, float halfWidth, float from, float to);

// Fills the pixels of area (clipped to the bitmap) that the shape covers.
void Fill(LiceBitmap& b, const IntRect& area, const Distance& shape, const Shader& shader);
void Fill(LiceBitmap& b, const IntRect& area, const Distance& shape, const Colour& colour);
// Everything of area, no shape.
void Shade(LiceBitmap& b, const IntRect& area, const Shader& shader);
Shader Vertical(const Colour& top, const Colour& bottom, float y0, float y1);
Shader Radial(const Colour& inner, const Colour& outer, float cx, float cy, float radius);

// Horizontal brushing: rows of slightly different shade, so it stays cheap to compress.
void Brush(LiceBitmap& b, const IntRect& area, const Colour& base, float depth, uint32_t seed);
// Text in rect with the kit's renderer (antialiased).
void Text(LiceBitmap& b, const char* text, const IntRect& rect, int size, const Colour& colour,
          int alignment = kTextAlignCentre, bool bold = false);
int TextWidth(const char* text, int size, bool bold = false);

float Hash(uint32_t n);  // 0..1

}  // namespace bitmapgen
