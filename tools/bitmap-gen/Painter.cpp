/*
 * Every shape here is a distance function that Fill samples at pixel centres and turns into
 * coverage, blending the shader's colour over the pixel already in the bitmap. Shaders are
 * closures over their parameters, and the gradient shaders interpolate two colours through Mix.
 * Brush writes whole rows directly, and text goes through the kit's renderer.
 */
#include "tools/bitmap-gen/Painter.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/TextRenderer.h"

namespace bitmapgen {

namespace {
// Clamps to 0..255 before rounding, so 300.0 gives 255 and 12.5 gives 13.
int Byte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 255.0f))); }
float Length(float x, float y) { return std::sqrt(x * x + y * y); }
constexpr float kPi = 3.14159265f;
}  // namespace

// Alpha is kept in 0..1 and scaled here, so a = 0.5 packs as 128.
uint32_t Colour::Pixel() const { return MakePixel(Byte(a * 255.0f), Byte(r), Byte(g), Byte(b)); }

Colour Mix(const Colour& x, const Colour& y, float t) {
  // A t outside 0..1 is clamped, so shaders never go past either end colour.
  t = std::clamp(t, 0.0f, 1.0f);
  return Colour{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Colour Rgb(int r, int g, int b, float a) {
  return Colour{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), a};
}

// Measures from the centre, with the half-extents shrunk by the radius. The outside part is the
// length of the positive overshoot and the inside part is the largest negative overshoot. For a
// box 0..10 with radius 2 and the point (5,5), qx = qy = -3, giving 0 - 3 - 2 = -5, which is five
// pixels inside the edge.
float RoundBox(float x, float y, float left, float top, float right, float bottom, float radius) {
  const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
  const float hx = (right - left) * 0.5f - radius, hy = (bottom - top) * 0.5f - radius;
  const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Circle(float x, float y, float cx, float cy, float radius) { return Length(x - cx, y - cy) - radius; }

float Segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  // h is the projection onto the segment, clamped to its ends. A zero-length segment falls back to
  // the distance from its first point.
  const float h = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return Length(px - dx * h, py - dy * h) - halfWidth;
}

float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  // Distance to the nearest edge, negative inside.
  const float e0 = Segment(x, y, ax, ay, bx, by, 0), e1 = Segment(x, y, bx, by, cx, cy, 0),
              e2 = Segment(x, y, cx, cy, ax, ay, 0);
  const float d = std::min({e0, e1, e2});
  auto side = [&](float x0, float y0, float x1, float y1) { return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0); };
  const float s0 = side(ax, ay, bx, by), s1 = side(bx, by, cx, cy), s2 = side(cx, cy, ax, ay);
  // Accepting either all non-negative or all non-positive side values makes the test work for both
  // windings.
  const bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
  return inside ? -d : d;
}

float Arc(float x, float y, float cx, float cy, float radius, float halfWidth, float from, float to) {
  if (to < from) std::swap(from, to);
  const float dx = x - cx, dy = y - cy;
  // The atan2 arguments are swapped and y is negated, so 0 points straight up and angles grow
  // clockwise in y-down pixel space.
  float angle = std::atan2(dx, -dy);  // clockwise from 12 o'clock
  // Wrapping the angle into mid ± π lets spans that cross the ±π seam, such as 2.5 to 4.0, be
  // compared directly.
  const float mid = (from + to) * 0.5f;
  while (angle < mid - kPi) angle += 2 * kPi;
  while (angle > mid + kPi) angle -= 2 * kPi;
  if (angle >= from && angle <= to) return std::fabs(Length(dx, dy) - radius) - halfWidth;
  // Outside the span the distance is taken to the nearer end point, which gives the round ends.
  const float ax = cx + radius * std::sin(from), ay = cy - radius * std::cos(from);
  const float bx = cx + radius * std::sin(to), by = cy - radius * std::cos(to);
  return std::min(Length(x - ax, y - ay), Length(x - bx, y - by)) - halfWidth;
}

void Fill(LiceBitmap& b, const IntRect& area, const Distance& shape, const Shader& shader) {
  const IntRect r = area.Intersect(b.Bounds());
  for (int y = r.Top; y < r.Bottom; ++y) {
    for (int x = r.Left; x < r.Right; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      // Distance maps linearly to coverage across one pixel at the edge. At -0.5 or less coverage
      // is full, at 0 it is half (opacity 128), and at 0.5 or more the pixel is skipped without
      // calling the shader.
      const float coverage = std::clamp(0.5f - shape(fx, fy), 0.0f, 1.0f);
      if (coverage <= 0.0f) continue;
      const Colour c = shader(fx, fy);
      // Full coverage gives an opacity of 256.
      const int opacity = static_cast<int>(coverage * 256.0f + 0.5f);
      b.SetPixel(x, y, LiceBlendOver(b.GetPixel(x, y), c.Pixel(), opacity));
    }
  }
}

void Fill(LiceBitmap& b, const IntRect& area, const Distance& shape, const Colour& colour) {
  Fill(b, area, shape, [colour](float, float) { return colour; });
}

void Shade(LiceBitmap& b, const IntRect& area, const Shader& shader) {
  // A constant distance of -1 gives full coverage at every pixel of the clipped area.
  Fill(b, area, [](float, float) { return -1.0f; }, shader);
}

Shader Vertical(const Colour& top, const Colour& bottom, float y0, float y1) {
  // When y1 does not exceed y0, the top colour is used throughout rather than dividing by zero.
  return [=](float, float y) { return Mix(top, bottom, y1 > y0 ? (y - y0) / (y1 - y0) : 0.0f); };
}

Shader Radial(const Colour& inner, const Colour& outer, float cx, float cy, float radius) {
  return [=](float x, float y) { return Mix(inner, outer, Length(x - cx, y - cy) / radius); };
}

float Hash(uint32_t n) {
  n = (n << 13) ^ n;
  n = n * (n * n * 15731u + 789221u) + 1376312589u;
  return static_cast<float>(n & 0x7fffffffu) / 2147483647.0f;
}

void Brush(LiceBitmap& b, const IntRect& area, const Colour& base, float depth, uint32_t seed) {
  const IntRect r = area.Intersect(b.Bounds());
  for (int y = r.Top; y < r.Bottom; ++y) {
    // Each row gets one offset within ±depth/2, hashed from the seed and the row, so the same seed
    // always gives the same streaks. Blue moves slightly more than red and green.
    const float streak = (Hash(seed + static_cast<uint32_t>(y) * 7919u) - 0.5f) * depth;
    const Colour c{base.r + streak, base.g + streak, base.b + streak * 1.1f, base.a};
    const uint32_t p = c.Pixel();
    for (int x = r.Left; x < r.Right; ++x) b.SetPixel(x, y, LiceBlendOver(b.GetPixel(x, y), p, 256));
  }
}

void Text(LiceBitmap& b, const char* text, const IntRect& rect, int size, const Colour& colour, int alignment,
          bool bold) {
  TextStyle style;
  style.Size = size;
  style.Color = ArgbColor{Byte(colour.a * 255.0f), Byte(colour.r), Byte(colour.g), Byte(colour.b)};
  style.Alignment = alignment;
  style.Style = bold ? kTextStyleBold : kTextStyleNormal;
  style.Quality = 0;
  TextRenderer::Render(b, text, style, rect);
}

int TextWidth(const char* text, int size, bool bold) {
  TextStyle style;
  style.Size = size;
  style.Style = bold ? kTextStyleBold : kTextStyleNormal;
  return TextRenderer::Measure(text, style).Width;
}

}  // namespace bitmapgen
