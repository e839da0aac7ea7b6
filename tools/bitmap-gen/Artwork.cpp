/*
 * Turns a bitmap's file name into generated artwork for the plug-in's interface. DrawArtwork
 * strips the name to its stem, looks that up in a map of painters built once on first use, and
 * sizes one bitmap that holds every frame stacked top to bottom. The painter then draws each frame
 * into its own band, using FrameArea and a vertical offset of frame times height. Each shape is a
 * Fill of a distance function with a colour or shader, and later fills paint over earlier ones, so
 * the order shadow, rim, face, marks is what gives the layering.
 */
#include "tools/bitmap-gen/Artwork.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "tools/bitmap-gen/Painter.h"

namespace bitmapgen {

namespace {

constexpr float kPi = 3.14159265f;
// The knob code places a point at x = c + r·sin(a) and y = cy − r·cos(a), so angle 0 is straight
// up and positive angles turn clockwise on the downward-growing rows; the full travel is about
// 4.71 radians.
constexpr float kSweep = 135.0f * kPi / 180.0f;  // a knob turns from -135 to +135 degrees

const Colour kPanel = Rgb(34, 37, 42);
const Colour kCard = Rgb(27, 30, 34);
const Colour kCardEdge = Rgb(56, 61, 68);
const Colour kEdgeLight = Rgb(88, 95, 104);
const Colour kScreenTop = Rgb(10, 17, 24);
const Colour kScreenBottom = Rgb(5, 9, 13);
const Colour kAccent = Rgb(64, 200, 255);
const Colour kAccentDim = Rgb(30, 84, 110);
const Colour kText = Rgb(216, 223, 230);
const Colour kTextDim = Rgb(128, 138, 148);
const Colour kShadow = Rgb(0, 0, 0, 0.55f);

// Frames are stacked vertically, so frame 2 of a 30-pixel-high strip covers rows 60 up to 90
// across the full width.
IntRect FrameArea(int frame, int w, int h) { return IntRect{0, frame * h, w, (frame + 1) * h}; }

// A raised button body with a soft top light.
void ButtonBody(LiceBitmap& b, float l, float t, float r, float bt, float radius, bool pressed) {
  // The area reaches one pixel before and two past the box so that the shadow, drawn one pixel
  // lower, and the edges still land inside it.
  const IntRect area{static_cast<int>(l) - 1, static_cast<int>(t) - 1, static_cast<int>(r) + 2,
                     static_cast<int>(bt) + 2};
  // The first fill is the drop shadow, the second the lit rim, and the third the face inset by one
  // pixel with a radius one smaller, leaving a one-pixel rim visible.
  Fill(b, area, [=](float x, float y) { return RoundBox(x, y, l, t + 1, r, bt + 1, radius); }, kShadow);
  // A pressed button scales the rim's channels by 0.6, 0.7 and 0.8 and swaps the face gradient to
  // dark at the top, so it reads as pushed in.
  Fill(b, area, [=](float x, float y) { return RoundBox(x, y, l, t, r, bt, radius); },
       pressed ? Colour{kEdgeLight.r * 0.6f, kEdgeLight.g * 0.7f, kEdgeLight.b * 0.8f, 1} : kEdgeLight);
  const Shader face = pressed ? Vertical(Rgb(30, 36, 42), Rgb(40, 46, 54), t, bt)
                              : Vertical(Rgb(66, 71, 78), Rgb(40, 43, 48), t, bt);
  Fill(b, area, [=](float x, float y) { return RoundBox(x, y, l + 1, t + 1, r - 1, bt - 1, radius - 1); }, face);
}

// A recessed dark screen with a thin bevel.
void Screen(LiceBitmap& b, float l, float t, float r, float bt, float radius, bool grid) {
  // ceil on the right and bottom keeps a fractional far edge inside the area, so its partial
  // pixels still get drawn.
  const IntRect area{static_cast<int>(l), static_cast<int>(t), static_cast<int>(std::ceil(r)),
                     static_cast<int>(std::ceil(bt))};
  // The outer box carries a dark-to-light bevel, and the inner box drawn over it is the screen
  // face, which leaves a one-pixel bevel showing.
  Fill(b, area, [=](float x, float y) { return RoundBox(x, y, l, t, r, bt, radius); },
       Vertical(Rgb(14, 15, 17), Rgb(84, 90, 98), t, bt));
  Fill(b, area, [=](float x, float y) { return RoundBox(x, y, l + 1, t + 1, r - 1, bt - 1, radius - 1); },
       Vertical(kScreenTop, kScreenBottom, t, bt));
  if (!grid) return;
  // The grid is drawn inside a two-pixel margin. Rows sit at the quarters of that inner height,
  // and columns are about 24 pixels apart with at least two columns.
  const Colour line = kAccent.WithAlpha(0.07f);
  const float w = r - l - 4, h = bt - t - 4;
  for (int i = 1; i < 4; ++i) {
    const float gy = t + 2 + h * i / 4.0f;
    // Taking the max of the line's distance and the inset box's distance keeps only their overlap,
    // so each grid line stops at the box's edge.
    Fill(b, area, [=](float x, float y) { return std::max(std::fabs(y - gy) - 0.5f, RoundBox(x, y, l + 2, t + 2, r - 2, bt - 2, 1)); }, line);
  }
  // Example: a 120-wide screen has an inner width of 116, and 116 / 24 gives 4 columns. That makes
  // three vertical lines at l + 31, l + 60 and l + 89.
  const int columns = std::max(2, static_cast<int>(w / 24));
  for (int i = 1; i < columns; ++i) {
    const float gx = l + 2 + w * i / columns;
    Fill(b, area, [=](float x, float y) { return std::max(std::fabs(x - gx) - 0.5f, RoundBox(x, y, l + 2, t + 2, r - 2, bt - 2, 1)); }, line);
  }
}

// An LED: dark when off, the accent with a halo when on.
void Led(LiceBitmap& b, float cx, float cy, float radius, bool on, const Colour& colour = kAccent) {
  // The square reaches three radii from the centre, enough to hold the halo, whose radius is 2.6.
  const IntRect area{static_cast<int>(cx - radius * 3), static_cast<int>(cy - radius * 3),
                     static_cast<int>(cx + radius * 3) + 1, static_cast<int>(cy + radius * 3) + 1};
  // Only a lit LED gets the halo, which fades from 0.45 alpha at the centre to nothing at its rim.
  if (on)
    Fill(b, area, [=](float x, float y) { return Circle(x, y, cx, cy, radius * 2.6f); },
         Radial(colour.WithAlpha(0.45f), colour.WithAlpha(0.0f), cx, cy, radius * 2.6f));
  // The radial gradient is centred up and to the left of the LED's middle, which puts a highlight
  // on its upper-left side whether it is on or off.
  Fill(b, area, [=](float x, float y) { return Circle(x, y, cx, cy, radius); },
       on ? Radial(Rgb(230, 250, 255), colour, cx - radius * 0.3f, cy - radius * 0.3f, radius * 1.2f)
          : Radial(Rgb(50, 70, 80), Rgb(18, 26, 32), cx - radius * 0.3f, cy - radius * 0.3f, radius * 1.2f));
}

// ---- Knobs.

struct KnobLook {
  bool bipolar = false;  // the value arc grows from 12 o'clock
};

// Frame f shows the value f / (frames − 1), so 101 frames put frame 50 at 0.5, angle 0, and the
// pointer straight up. A single frame takes value 0 and points to −135°.
void Knob(LiceBitmap& b, int size, int frames, const KnobLook& look) {
  for (int f = 0; f < frames; ++f) {
    const float v = frames > 1 ? static_cast<float>(f) / (frames - 1) : 0.0f;
    const float oy = static_cast<float>(f * size);
    const float c = size * 0.5f;
    const float cy = oy + c;
    const float ring = c - 2.2f;
    // Knobs of 40 pixels or more get a thicker ring and pointer and a relatively smaller body.
    const float ringHalf = size >= 40 ? 1.5f : 1.2f;
    const float body = c - (size >= 40 ? 7.0f : 5.5f);
    const float angle = -kSweep + v * 2.0f * kSweep;
    const IntRect area = FrameArea(f, size, size);
    // The dark groove spans the whole travel, and the value arc or dots are drawn over it.
    Fill(b, area, [=](float x, float y) { return Arc(x, y, c, cy, ring, ringHalf, -kSweep, kSweep); },
         Rgb(14, 16, 19));
    // Twelve frames or fewer count as a stepped control. Every frame draws all positions as dots
    // and lights only its own, so 3 frames give dots at −135°, 0° and +135°.
    if (frames <= 12) {
      // Stepped knobs: one dot a position, lit up to the current one.
      for (int s = 0; s < frames; ++s) {
        // max(1, frames − 1) keeps a one-frame knob from dividing by zero; its single dot then
        // sits at −135°.
        const float a = -kSweep + 2.0f * kSweep * s / std::max(1, frames - 1);
        const float dx = c + ring * std::sin(a), dy = cy - ring * std::cos(a);
        const bool lit = s == f;
        Fill(b, area, [=](float x, float y) { return Circle(x, y, dx, dy, ringHalf + 0.6f); },
             lit ? kAccent : kAccentDim);
      }
    } else {
      // A bipolar arc starts at 12 o'clock and a plain one at the start of travel. min and max
      // order the ends, because a bipolar angle can lie on either side of the start.
      const float from = look.bipolar ? 0.0f : -kSweep;
      // The arc is skipped when the angle is within 0.02 radians of its start, so the resting
      // frame shows no stub.
      if (std::fabs(angle - from) > 0.02f)
        Fill(b, area, [=](float x, float y) { return Arc(x, y, c, cy, ring, ringHalf, std::min(from, angle), std::max(from, angle)); },
             kAccent);
    }
    // Body: shadow, rim, face.
    Fill(b, area, [=](float x, float y) { return Circle(x, y, c, cy + 1.2f, body + 1.0f); }, kShadow);
    // The body rim is lit from above by a vertical gradient, and the face drawn over it takes a
    // radial highlight placed up and to the left.
    Fill(b, area, [=](float x, float y) { return Circle(x, y, c, cy, body); },
         Vertical(Rgb(120, 127, 136), Rgb(30, 32, 36), cy - body, cy + body));
    Fill(b, area, [=](float x, float y) { return Circle(x, y, c, cy, body - 1.3f); },
         Radial(Rgb(82, 88, 96), Rgb(38, 41, 46), c - body * 0.35f, cy - body * 0.45f, body * 1.6f));
    // Pointer.
    const float inner = body * 0.25f, outer = body - 1.8f;
    // The pointer runs from a quarter of the body radius out to 1.8 pixels inside its edge, along
    // the same angle as the value arc.
    const float sx = c + inner * std::sin(angle), sy = cy - inner * std::cos(angle);
    const float ex = c + outer * std::sin(angle), ey = cy - outer * std::cos(angle);
    Fill(b, area, [=](float x, float y) { return Segment(x, y, sx, sy, ex, ey, size >= 40 ? 1.4f : 1.1f); },
         Rgb(235, 248, 255));
  }
}

// ---- Buttons and switches.

enum class Mark { None, Left, Right, Minus, Plus, Play };

// s sets the glyph's size around (cx, cy). Subtracting 0.3 from a triangle's distance grows it
// slightly so that its thin tips still show.
void Glyph(LiceBitmap& b, const IntRect& area, Mark mark, float cx, float cy, float s, const Colour& colour) {
  switch (mark) {
    case Mark::Left:
      Fill(b, area, [=](float x, float y) { return Triangle(x, y, cx + s * 0.5f, cy - s * 0.6f, cx + s * 0.5f, cy + s * 0.6f, cx - s * 0.6f, cy) - 0.3f; }, colour);
      break;
    case Mark::Right:
    // Play shares the right-pointing triangle.
    case Mark::Play:
      Fill(b, area, [=](float x, float y) { return Triangle(x, y, cx - s * 0.5f, cy - s * 0.6f, cx - s * 0.5f, cy + s * 0.6f, cx + s * 0.6f, cy) - 0.3f; }, colour);
      break;
    case Mark::Plus:
      Fill(b, area, [=](float x, float y) { return Segment(x, y, cx, cy - s * 0.55f, cx, cy + s * 0.55f, 1.2f); }, colour);
      // Plus draws its vertical bar and then falls into Minus for the horizontal bar, so both
      // marks share one bar.
      [[fallthrough]];
    case Mark::Minus:
      Fill(b, area, [=](float x, float y) { return Segment(x, y, cx - s * 0.55f, cy, cx + s * 0.55f, cy, 1.2f); }, colour);
      break;
    case Mark::None:
      break;
  }
}

// A labelled button; frame f of frames shows label f (or the one label) and lights when on.
struct ButtonLook {
  // Frame f uses labels[f], and frames past the end reuse the last label. An empty list gives an
  // empty label, and then no text is drawn.
  std::vector<const char*> labels;
  Mark mark = Mark::None;
  // Momentary buttons draw frame 1 pressed and skip the LED. Latching two-frame buttons keep the
  // raised body and light an LED instead.
  bool momentary = false;  // frame 1 is "held down" rather than "on"
  // Used both as the font size passed to Text and to centre the text vertically.
  int textSize = 10;
};

// Frame 0 is the off state, and any later frame counts as on and is inked in the accent colour.
void Button(LiceBitmap& b, int w, int h, int frames, const ButtonLook& look) {
  for (int f = 0; f < frames; ++f) {
    const float oy = static_cast<float>(f * h);
    const IntRect area = FrameArea(f, w, h);
    const bool on = f > 0;
    // The corner radius is a quarter of the height but at most 4.
    ButtonBody(b, 1.5f, oy + 1.5f, w - 1.5f, oy + h - 2.5f, std::min(4.0f, h * 0.25f), on && look.momentary);
    // The index is clamped to the last label, so a two-frame button given one label shows it in
    // both frames.
    const char* label = look.labels.empty() ? "" : look.labels[std::min<std::size_t>(f, look.labels.size() - 1)];
    const Colour ink = on ? kAccent : kText;
    float textLeft = 3;
    // Only a latching two-frame button with a label gets the LED at the left, and its text then
    // starts at x = 13 to clear it.
    if (!look.momentary && frames == 2 && *label) {
      Led(b, 8.5f, oy + h * 0.5f - 0.5f, 2.2f, on);
      textLeft = 13;
    }
    // Multi-state buttons get a row of dots 7 pixels apart, centred under the label with the
    // current state lit. For 3 frames they sit at −7, 0 and +7 from the middle.
    if (frames > 2) {
      // One dot a position under the label.
      for (int s = 0; s < frames; ++s)
        Led(b, w * 0.5f + (s - (frames - 1) * 0.5f) * 7.0f, oy + h - 5.5f, 1.4f, s == f);
    }
    // The glyph is 42% of the smaller side. With no label it is centred; beside a label it sits at
    // x = 10 and pushes the text to x = 16.
    if (look.mark != Mark::None) {
      const float gs = std::min(w, h) * 0.42f;
      const bool alone = !*label;
      const float gx = alone ? w * 0.5f : 10.0f;
      Glyph(b, area, look.mark, gx, oy + h * 0.5f - 0.5f, gs, ink);
      if (!alone) textLeft = 16;
    }
    if (*label) {
      // Multi-state text sits 2 pixels from the top to leave room for the dots. Otherwise it is
      // centred, so h = 40 with size 10 gives y = 13 within the frame.
      const int ty = static_cast<int>(oy) + (frames > 2 ? 2 : (h - look.textSize - 3) / 2);
      Text(b, label, IntRect{static_cast<int>(textLeft), ty, w - 3, ty + look.textSize + 4}, look.textSize, ink,
           kTextAlignCentre, true);
    }
  }
}

// Always draws exactly two frames, off then on. Frame 1 gets a darker face with its gradient
// reversed, and its LED or glyph is lit in the accent colour.
void RoundSwitch(LiceBitmap& b, int size, Mark mark) {
  for (int f = 0; f < 2; ++f) {
    const float oy = static_cast<float>(f * size);
    const float c = size * 0.5f;
    const IntRect area = FrameArea(f, size, size);
    Fill(b, area, [=](float x, float y) { return Circle(x, y, c, oy + c + 1, c - 1.5f); }, kShadow);
    Fill(b, area, [=](float x, float y) { return Circle(x, y, c, oy + c, c - 1.5f); },
         Vertical(Rgb(110, 116, 124), Rgb(26, 28, 32), oy, oy + size));
    Fill(b, area, [=](float x, float y) { return Circle(x, y, c, oy + c, c - 2.7f); },
         f ? Vertical(Rgb(34, 40, 46), Rgb(46, 52, 60), oy, oy + size) : Vertical(Rgb(70, 75, 82), Rgb(40, 43, 48), oy, oy + size));
    if (mark == Mark::None)
      Led(b, c, oy + c, size * 0.16f, f == 1);
    else
      Glyph(b, area, mark, c, oy + c, size * 0.38f, f ? kAccent : kText);
  }
}

// Frame 1 is the pressed body with an accent glyph, and frame 0 is raised with a plain glyph.
void ArrowSquare(LiceBitmap& b, int size, Mark mark) {
  for (int f = 0; f < 2; ++f) {
    const float oy = static_cast<float>(f * size);
    const IntRect area = FrameArea(f, size, size);
    ButtonBody(b, 1.5f, oy + 1.5f, size - 1.5f, oy + size - 2.5f, 4.0f, f == 1);
    Glyph(b, area, mark, size * 0.5f, oy + size * 0.5f - 0.5f, size * 0.34f, f ? kAccent : kText);
  }
}

// Both boxes reach 8 pixels below the frame, so within the frame's area only their upper corners
// appear rounded.
void Tab(LiceBitmap& b, int w, int h, const char* label) {
  for (int f = 0; f < 2; ++f) {
    const float oy = static_cast<float>(f * h);
    const IntRect area = FrameArea(f, w, h);
    const bool on = f == 1;
    Fill(b, area, [=](float x, float y) { return RoundBox(x, y, 2, oy + 2, w - 2, oy + h + 8, 8); },
         on ? Rgb(70, 90, 104) : Rgb(62, 67, 74));
    Fill(b, area, [=](float x, float y) { return RoundBox(x, y, 3, oy + 3, w - 3, oy + h + 8, 7); },
         on ? Vertical(Rgb(38, 56, 68), Rgb(22, 28, 34), oy, oy + 40) : Vertical(Rgb(48, 52, 58), Rgb(30, 33, 37), oy, oy + 40));
    // The selected tab adds an accent bar near its top edge and inks its label in the accent
    // colour.
    if (on)
      Fill(b, area, [=](float x, float y) { return RoundBox(x, y, 14, oy + 4, w - 14, oy + 7, 1.5f); }, kAccent);
    Text(b, label, IntRect{0, static_cast<int>(oy) + 13, w, static_cast<int>(oy) + 31}, 13, on ? kAccent : kTextDim,
         kTextAlignCentre, true);
  }
}

// The body never looks pressed; the state shows only through the colour swatch, which is dimmed to
// 35% when off, and through the text colour.
void TraceButton(LiceBitmap& b, int w, int h, const char* label, const Colour& trace) {
  for (int f = 0; f < 2; ++f) {
    const float oy = static_cast<float>(f * h);
    const IntRect area = FrameArea(f, w, h);
    const bool on = f == 1;
    ButtonBody(b, 1.5f, oy + 1.5f, w - 1.5f, oy + h - 2.5f, 4.0f, false);
    const Colour swatch = on ? trace : trace.Scaled(0.35f);
    Fill(b, area, [=](float x, float y) { return Segment(x, y, 7, oy + h * 0.5f - 0.5f, 15, oy + h * 0.5f - 0.5f, 1.6f); }, swatch);
    Text(b, label, IntRect{17, static_cast<int>(oy) + (h - 14) / 2, w - 2, static_cast<int>(oy) + h}, 10,
         on ? kText : kTextDim, kTextAlignCentre, true);
  }
}

// Each of the three frames sketches one period of a sine across x = 5 to 18, with amplitude 5,
// beside its label.
void DrawModeButton(LiceBitmap& b, int w, int h) {
  const char* labels[] = {"LINE", "FILL", "BARS"};
  for (int f = 0; f < 3; ++f) {
    const float oy = static_cast<float>(f * h);
    const IntRect area = FrameArea(f, w, h);
    ButtonBody(b, 1.5f, oy + 1.5f, w - 1.5f, oy + h - 2.5f, 4.0f, false);
    const float mid = oy + h * 0.5f - 0.5f;
    for (int x = 5; x < 19; ++x) {
      // One period spans 14 pixels, so s is 0 at x = 5 and near its peak of 5 around x = 8 or 9.
      const float s = std::sin((x - 5) / 14.0f * 2 * kPi) * 5.0f;
      if (f == 0) {
        const float s2 = std::sin((x - 4) / 14.0f * 2 * kPi) * 5.0f;
        // Line mode joins each sample to the next one with a short segment, giving a continuous
        // curve.
        Fill(b, area, [=](float px, float py) { return Segment(px, py, x + 0.5f, mid - s, x + 1.5f, mid - s2, 0.7f); }, kAccent);
      } else {
        // Fill mode draws a bar from the midline to the curve, while bars mode draws a bar of
        // height |s| centred on the midline.
        const float top = f == 1 ? std::min(mid, mid - s) : mid - std::fabs(s);
        const float bottom = f == 1 ? std::max(mid, mid - s) : mid + std::fabs(s);
        Fill(b, area, [=](float px, float py) { return RoundBox(px, py, x, top, x + 1.0f, bottom + 1.0f, 0.2f); }, kAccent);
      }
    }
    Text(b, labels[f], IntRect{20, static_cast<int>(oy) + (h - 14) / 2, w - 2, static_cast<int>(oy) + h}, 10, kText,
         kTextAlignCentre, true);
  }
}

// ---- Displays.

void LcdStrip(LiceBitmap& b, int w, int h, int top = 0) { Screen(b, 0, static_cast<float>(top), w, h, 3.0f, false); }

// A back-lit mid-grey plate: black text (the oscillators' filter menus draw in the menus' plain
// style) and light text (the LFO mode and filter-unit menus) both read on it.
void LitPlate(LiceBitmap& b, int w, int h) {
  // The plate reuses the screen's dark-to-light bevel but fills it with a much lighter face, one
  // pixel in.
  const IntRect area{0, 0, w, h};
  const float r = static_cast<float>(w), bt = static_cast<float>(h);
  Fill(b, area, [=](float x, float y) { return RoundBox(x, y, 0, 0, r, bt, 3.0f); },
       Vertical(Rgb(14, 15, 17), Rgb(84, 90, 98), 0, bt));
  Fill(b, area, [=](float x, float y) { return RoundBox(x, y, 1, 1, r - 1, bt - 1, 2.0f); },
       Vertical(Rgb(138, 150, 162), Rgb(104, 116, 128), 0, bt));
}

void WaveformDisplay(LiceBitmap& b, int w, int h, const Colour& tint) {
  Screen(b, 0, 0, w, h, 5.0f, true);
  // Over the grid screen, a tinted rounded box sits at a fixed spot near the top-left corner,
  // whatever the display's size.
  Fill(b, b.Bounds(), [=](float x, float y) { return RoundBox(x, y, 10, 7, 28, 24, 3); }, tint);
}

void CurveDisplay(LiceBitmap& b, int w, int h) {
  Screen(b, 0, 0, w, h, 6.0f, true);
  const float l = 11, t = 11, r = w - 12.0f, bt = h - 12.0f;
  const Colour guide = kAccent.WithAlpha(0.16f);
  // The diagonal runs from bottom-left to top-right, and the max with the inner box clips it to
  // the box.
  Fill(b, b.Bounds(), [=](float x, float y) { return std::max(Segment(x, y, l, bt, r, t, 0.5f), RoundBox(x, y, l, t, r, bt, 0)); }, guide);
  Fill(b, b.Bounds(), [=](float x, float y) { return Segment(x, y, (l + r) / 2, t, (l + r) / 2, bt, 0.5f); }, guide);
  Fill(b, b.Bounds(), [=](float x, float y) { return Segment(x, y, l, (t + bt) / 2, r, (t + bt) / 2, 0.5f); }, guide);
}

// The screen's bottom sits at row 343 whatever the height h is; the outer frame, though, follows w
// and h.
void ScopeFrame(LiceBitmap& b, int w, int h) {
  Fill(b, b.Bounds(), [=](float x, float y) { return RoundBox(x, y, 0, 0, w, h, 10); },
       Vertical(Rgb(70, 76, 84), Rgb(30, 33, 37), 0, h));
  Fill(b, b.Bounds(), [=](float x, float y) { return RoundBox(x, y, 2, 2, w - 2, h - 2, 9); },
       Vertical(Rgb(42, 46, 51), Rgb(28, 31, 35), 0, h));
  Screen(b, 17, 17, w - 17.0f, 343, 4.0f, false);
  // Lane lines and time divisions of the 980 x 320 view at (20, 20).
  const Colour line = kAccent.WithAlpha(0.08f);
  for (int i = 1; i < 10; ++i) {
    // The lines are 98 pixels apart, a tenth of the 980-pixel width, so the loop draws the nine
    // inner divisions.
    const float gx = 20 + 98.0f * i;
    // Each line is filled only within a three-pixel column, so each Fill touches just that column
    // and not the whole bitmap.
    Fill(b, IntRect{static_cast<int>(gx) - 1, 20, static_cast<int>(gx) + 2, 340}, [=](float x, float) { return std::fabs(x - gx) - 0.5f; }, line);
  }
  for (float gy : {60.0f, 140.0f, 180.0f, 220.0f, 300.0f})
    Fill(b, IntRect{20, static_cast<int>(gy) - 1, 1000, static_cast<int>(gy) + 2}, [=](float, float y) { return std::fabs(y - gy) - 0.5f; }, line);
  // Row 180 lies midway between 20 and 340, and this line is drawn brighter than the others to
  // mark the centre.
  Fill(b, IntRect{20, 179, 1000, 182}, [](float, float y) { return std::fabs(y - 180.5f) - 0.5f; }, kAccent.WithAlpha(0.18f));
}

// ---- Backgrounds and artwork.

void Screw(LiceBitmap& b, float cx, float cy) {
  // The area reaches 8 pixels around the centre, which holds the 5.5-pixel head and its shadow one
  // pixel lower.
  const IntRect area{static_cast<int>(cx) - 8, static_cast<int>(cy) - 8, static_cast<int>(cx) + 9, static_cast<int>(cy) + 9};
  Fill(b, area, [=](float x, float y) { return Circle(x, y, cx, cy + 1, 5.5f); }, kShadow);
  Fill(b, area, [=](float x, float y) { return Circle(x, y, cx, cy, 5.5f); }, Vertical(Rgb(130, 136, 144), Rgb(50, 54, 60), cy - 5, cy + 5));
  Fill(b, area, [=](float x, float y) { return Segment(x, y, cx - 3.2f, cy + 2.2f, cx + 3.2f, cy - 2.2f, 0.8f); }, Rgb(30, 32, 36));
}

void Background(LiceBitmap& b, int w, int h) {
  // The brushed base texture covers everything first; the vignette, top strip, text and screws are
  // all layered over it.
  Brush(b, b.Bounds(), Rgb(30, 32, 36), 7.0f, 11);
  Shade(b, b.Bounds(), [=](float x, float y) {
    // Darkness grows with the squared, normalised distance from (w/2, 0.45h) and is capped at 0.6.
    // At the left edge, halfway down, dx ≈ −0.81 and dy ≈ 0.07, giving an alpha of about 0.29.
    const float dx = (x - w * 0.5f) / (w * 0.62f), dy = (y - h * 0.45f) / (h * 0.75f);
    return Rgb(0, 0, 0, std::clamp((dx * dx + dy * dy) * 0.45f, 0.0f, 0.6f));
  });
  Fill(b, b.Bounds(), [=](float x, float y) { return RoundBox(x, y, 0, 0, w, 3, 0); }, kAccentDim);
  Text(b, "KROM::VELTO", IntRect{60, 26, 420, 56}, 26, kText, kTextAlignLeft, true);
  Text(b, "BASS & KICK SYNTHESIZER", IntRect{62, 58, 420, 74}, 12, kAccent, kTextAlignLeft, true);
  // Places one screw 20 pixels in from each of the four corners.
  for (float sx : {20.0f, w - 20.0f})
    for (float sy : {20.0f, h - 20.0f}) Screw(b, sx, sy);
}

void Card(LiceBitmap& b, int l, int t, int r, int bt) {
  // The area is padded two pixels before the card and three past it, so the rounded edges are
  // fully drawn.
  const IntRect area{l - 2, t - 2, r + 3, bt + 3};
  const float fl = l, ft = t, fr = r, fb = bt;
  Fill(b, area, [=](float x, float y) { return RoundBox(x, y, fl, ft, fr, fb, 8); },
       Vertical(Rgb(18, 20, 23), kCardEdge, ft, fb));
  Fill(b, area, [=](float x, float y) { return RoundBox(x, y, fl + 1, ft + 1, fr - 1, fb - 1, 7); },
       Vertical(kCard, Rgb(33, 36, 41), ft, fb));
}

void ControlsBackground(LiceBitmap& b, int w, int h) {
  // The first fill is the light outer border. The textured panel fills the box one pixel inside
  // it, which leaves that border showing.
  Fill(b, b.Bounds(), [=](float x, float y) { return RoundBox(x, y, 0, 0, w, h, 12); }, Rgb(74, 80, 88));
  LiceBitmap panel(w, h, 0);
  // The brushed panel is painted into its own bitmap and sampled as a shader, so its texture
  // appears only inside the rounded inner box.
  Brush(panel, panel.Bounds(), kPanel, 6.0f, 23);
  Fill(b, b.Bounds(), [=](float x, float y) { return RoundBox(x, y, 1, 1, w - 1, h - 1, 11); },
       [&panel](float x, float y) {
         const uint32_t p = panel.GetPixel(static_cast<int>(x), static_cast<int>(y));
         return Rgb(PixelRed(p), PixelGreen(p), PixelBlue(p));
       });
  // Section cards in window coordinates; the bitmap sits at (40, 18).
  struct Box { int l, t, r, b; };
  const Box cards[] = {
      {66, 50, 638, 194},    {66, 195, 638, 339},   {66, 340, 638, 485},  // oscillators
      {646, 50, 892, 196},   {896, 50, 1156, 196},                        // pitch envelope, title
      {646, 198, 892, 341},  {896, 198, 1156, 341},                       // filter unit, modulation
      {641, 343, 1156, 546},                                              // distortion
      {66, 487, 386, 624},   {388, 487, 638, 624},                        // envelopes
      {641, 548, 1156, 740}, {66, 626, 638, 740},                         // lower sections
  };
  // Window coordinates are shifted by the bitmap's offset, so the first card at (66, 50) is drawn
  // at (26, 32).
  for (const Box& c : cards) Card(b, c.l - 40, c.t - 18, c.r - 40, c.b - 18);
  // The title card.
  Fill(b, b.Bounds(), [](float x, float y) { return RoundBox(x, y, 870, 48, 1100, 50, 1); }, kAccent);
  Text(b, "KROM::VELTO", IntRect{856, 62, 1116, 98}, 32, kText, kTextAlignCentre, true);
  Text(b, "BASS & KICK SYNTHESIZER", IntRect{856, 102, 1116, 118}, 12, kAccent, kTextAlignCentre, true);
  Text(b, "1.8.1  FREE", IntRect{856, 124, 1116, 140}, 12, kTextDim, kTextAlignCentre, false);
}

void Logo(LiceBitmap& b, int w, int) {
  // A mask whose eye holes let the level eyes below glow through.
  const float cx = w * 0.5f;
  // min joins the head and the chin. The max with the negated eyes cuts both eye triangles out, so
  // they stay empty for what shows through below.
  auto mask = [=](float x, float y) {
    const float head = RoundBox(x, y, cx - 185, 52, cx + 185, 250, 78);
    const float chin = Triangle(x, y, cx - 170, 180, cx + 170, 180, cx, 322) - 6;
    const float eyeL = Triangle(x, y, 242, 159, 242, 203, 330, 203) - 2.0f;
    const float eyeR = Triangle(x, y, 409, 203, 497, 203, 497, 159) - 2.0f;
    return std::max(std::min(head, chin), -std::min(eyeL, eyeR));
  };
  // The shadow is the mask moved 3 pixels down and grown by one pixel.
  Fill(b, b.Bounds(), [=](float x, float y) { return mask(x, y - 3) - 1; }, kShadow);
  Fill(b, b.Bounds(), mask, Vertical(Rgb(96, 104, 114), Rgb(22, 24, 28), 52, 322));
  // The shaded face covers the mask shrunk by 2.5 pixels, leaving the lighter gradient beneath it
  // as a bevelled rim.
  Fill(b, b.Bounds(), [=](float x, float y) { return mask(x, y) + 2.5f; },
       Radial(Rgb(70, 76, 84), Rgb(30, 33, 38), cx - 60, 90, 320));
  // A ridge down the middle and the accent brow.
  Fill(b, b.Bounds(), [=](float x, float y) { return std::max(Segment(x, y, cx, 70, cx, 300, 1.2f), mask(x, y) + 6); },
       kAccent.WithAlpha(0.5f));
  // The two brow strokes are kept only outside the eye holes grown by 3 pixels, so they never run
  // over the holes.
  Fill(b, b.Bounds(), [=](float x, float y) { return std::max(std::min(Segment(x, y, 236, 146, 336, 186, 2.0f), Segment(x, y, 403, 186, 503, 146, 2.0f)), -(std::min(Triangle(x, y, 242, 159, 242, 203, 330, 203), Triangle(x, y, 409, 203, 497, 203, 497, 159)) - 3.0f)); },
       kAccent);
  Text(b, "QUARNHOLT", IntRect{0, 340, w, 402}, 56, kText, kTextAlignCentre, true);
  Text(b, "SOUND  INSTRUMENTS", IntRect{0, 404, w, 424}, 15, kAccent, kTextAlignCentre, true);
}

void Globe(LiceBitmap& b, float cx, float cy, float r) {
  const IntRect area = b.Bounds();
  // A translucent dark disc 4 pixels wider than the globe forms its backing.
  Fill(b, area, [=](float x, float y) { return Circle(x, y, cx, cy, r + 4); }, Rgb(20, 26, 32, 0.85f));
  // The absolute distance minus 1.6 turns the circle into a ring about 3.2 pixels wide.
  Fill(b, area, [=](float x, float y) { return std::fabs(Circle(x, y, cx, cy, r)) - 1.6f; }, kAccent);
  for (float k : {0.0f, 0.55f}) {
    Fill(b, area, [=](float x, float y) {
      // Each meridian is an ellipse r·k wide and r tall. For k = 0 the width is clamped to 0.5,
      // which gives a vertical line through the centre, and the scaled distance is only
      // approximate.
      const float a = std::max(r * k, 0.5f), dx = (x - cx) / a, dy = (y - cy) / r;
      const float e = (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(a, r);
      return std::max(std::fabs(e) - 1.1f, Circle(x, y, cx, cy, r));
    }, kAccent.WithAlpha(0.8f));
  }
  // Three parallels sit at the centre and half a radius above and below it, each clipped to the
  // globe's circle.
  for (float k : {-0.5f, 0.0f, 0.5f})
    Fill(b, area, [=](float x, float y) { return std::max(std::fabs(y - (cy + r * k)) - 1.0f, Circle(x, y, cx, cy, r)); },
         kAccent.WithAlpha(0.8f));
}

void Bubbles(LiceBitmap& b, float cx, float cy) {
  const IntRect area = b.Bounds();
  // A bubble is the union of a rounded box and a small tail triangle below it; tx sets where the
  // tail is.
  auto bubble = [](float x, float y, float l, float t, float r, float bt, float tx) {
    return std::min(RoundBox(x, y, l, t, r, bt, 10), Triangle(x, y, tx, bt - 4, tx + 12, bt - 4, tx - 2, bt + 10));
  };
  Fill(b, area, [=](float x, float y) { return Circle(x, y, cx, cy, 36); }, Rgb(20, 26, 32, 0.85f));
  // The dim bubble is drawn first, so the accent bubble overlaps it in front.
  Fill(b, area, [=](float x, float y) { return bubble(x, y, cx - 8, cy - 24, cx + 26, cy + 2, cx + 12); }, kAccentDim);
  Fill(b, area, [=](float x, float y) { return bubble(x, y, cx - 28, cy - 12, cx + 10, cy + 16, cx - 18); }, kAccent);
  for (int i = -1; i <= 1; ++i)
    Fill(b, area, [=](float x, float y) { return Circle(x, y, cx - 9 + i * 8.0f, cy + 2, 2.2f); }, Rgb(12, 20, 26));
}

void Handle(LiceBitmap& b, int size) {
  const float c = size * 0.5f;
  // The knob is a shadowed disc with a top-lit rim and a small accent dot in its centre.
  Fill(b, b.Bounds(), [=](float x, float y) { return Circle(x, y, c, c + 0.7f, c - 0.6f); }, kShadow);
  Fill(b, b.Bounds(), [=](float x, float y) { return Circle(x, y, c, c, c - 1.0f); },
       Vertical(Rgb(150, 157, 166), Rgb(46, 50, 56), 0, size));
  Fill(b, b.Bounds(), [=](float x, float y) { return Circle(x, y, c, c, 2.0f); }, kAccent);
}

void Track(LiceBitmap& b, int w, int h) {
  // The groove is 6 pixels tall and centred vertically, with a 4-pixel inner channel and a faint
  // vertical tick at the middle of the width.
  const float mid = h * 0.5f;
  Fill(b, b.Bounds(), [=](float x, float y) { return RoundBox(x, y, 1, mid - 3, w - 1, mid + 3, 3); },
       Vertical(Rgb(8, 10, 12), Rgb(70, 76, 84), mid - 3, mid + 3));
  Fill(b, b.Bounds(), [=](float x, float y) { return RoundBox(x, y, 2, mid - 2, w - 2, mid + 2, 2); }, Rgb(12, 16, 20));
  Fill(b, b.Bounds(), [=](float x, float y) { return Segment(x, y, w * 0.5f, 0.5f, w * 0.5f, h - 0.5f, 0.5f); },
       kTextDim.WithAlpha(0.6f));
}

using Painter = std::function<void(LiceBitmap&, int frames, int w, int h)>;

std::map<std::string, Painter> Painters() {
  // Keys must equal the stems of the requested bitmap file names. A name assigned twice keeps only
  // the last painter.
  std::map<std::string, Painter> p;
  // The factory captures only the bipolar flag. Each knob is square, so the frame width serves as
  // its size and the height is ignored.
  auto knob = [](bool bipolar) {
    return [bipolar](LiceBitmap& b, int frames, int w, int) { Knob(b, w, frames, KnobLook{bipolar}); };
  };
  for (const char* name :
       {"QH_Pitch_Knob_40px", "QH_Disto_Knob_40px", "QH_Filter_Knob_40px", "QH_Resonance_Knob_40px",
        "QH_Osc_Saturation_Knob_30px", "QH_Osc_Volume_Knob_30px", "QH_LFO_Knob_30px", "QH_ADSR_Volume_Knob_30px",
        "QH_ADSR_Filter_Knob_30px", "QH_Unison_Knob_40px", "QH_Unison_Knob_2_states_40px",
        "QH_Fm_Modulation_Knob_40px", "QH_ModFx_Knob_30px", "QH_ModFx_Amt_Knob_30px", "QH_Disto_BitCrash_30px",
        "QH_Disto_SmpRate_30px", "QH_Disto_Gate_30px", "QH_DumpExp_Knob_35px", "QH_Volume_Knob_50px",
        "QH_Saturation_Knob_35px", "QH_Dry_Wet_Knob_35px", "QH_Bass-Layer_Knob_35px", "QH_Click_Knob_35px",
        "QH_ModFx_Waveform_Knob_30px", "QH_Filter_InputDrive_Knob_30px", "QH_Filter_Transition_Knob_30px",
        "QH_DynShaper_Type_3_states_40px", "QH_LFO_Sync_Knob_30px", "QH_TempoDelay_Knob_35px",
        "QH_Pitch_Bend_Range_Knob_7_states_35px"})
    p[name] = knob(false);
  // These knobs draw their value arc out from 12 o'clock.
  for (const char* name : {"QH_Osc_Pitch_Tune_Knob_30px", "QH_Osc_Pan_Knob_30px", "QH_EQ_High_Knob_35px",
                           "QH_EQ_Mid_Knob_35px", "QH_EQ_Low_Knob_35px", "QH_Pan_Knob_35px",
                           "QH_Global_Tune_Knob_50px"})
    p[name] = knob(true);

  // The braces fill ButtonLook's fields in order: labels, mark, momentary, then text size.
  auto button = [](ButtonLook look) {
    return [look](LiceBitmap& b, int frames, int w, int h) { Button(b, w, h, frames, look); };
  };
  p["mode_on_off_48px_40px"] = button({{"NEXT", "NEXT"}, Mark::None, true});
  p["mode_button"] = button({{"MODE", "MODE"}, Mark::None, true});
  p["interp_mode_button"] = button({{"INTERP", "INTERP"}, Mark::None, true});
  p["filter_button_48x40"] = button({{"FILTER", "FILTER"}});
  p["solo_button_48x40"] = button({{"SOLO", "SOLO"}});
  p["fm_button_48x40"] = button({{"FM", "FM"}});
  p["sync_button_48x40"] = button({{"SYNC", "SYNC"}, Mark::None, true});
  p["invert_button_48x40"] = button({{"INVERT", "INVERT"}});
  p["load_on_off_48x40"] = button({{"LOAD", "LOAD"}, Mark::None, true});
  p["save_on_off_48x40"] = button({{"SAVE", "SAVE"}, Mark::None, true});
  p["reset_on_off_48x40"] = button({{"RESET", "RESET"}, Mark::None, true});
  p["restore_on_off_48x40"] = button({{"RESTORE", "RESTORE"}, Mark::None, true, 9});
  p["play_on_off_48x40"] = button({{"PLAY", "PLAY"}, Mark::Play, true});
  // An empty label makes the glyph stand alone, centred in the button.
  p["arrow_left_48x40"] = button({{"", ""}, Mark::Left, true});
  p["arrow_right_48x40"] = button({{"", ""}, Mark::Right, true});
  // Three labels over a three-frame strip give the multi-state style, with dots and text near the
  // top.
  p["disto_mode_button_3_states"] = button({{"MODE 1", "MODE 2", "MODE 3"}, Mark::None, false, 9});
  p["signal_pos_neg_both_48x60"] = button({{"POS", "NEG", "BOTH"}, Mark::None, false, 9});
  p["limit_on_off_60x60"] = button({{"LIMIT", "LIMIT"}, Mark::None, false, 11});
  p["bypass_fx_button_84x60"] = button({{"BYPASS FX", "BYPASS FX"}, Mark::None, false, 11});
  p["freeze_scope_button"] = button({{"FREEZE", "FREEZE"}, Mark::None, false, 12});
  p["lfo_link_button"] = button({{"LINK", "LINK"}});
  // These painters ignore the frame count and the height: RoundSwitch and ArrowSquare always draw
  // two square frames sized by the width.
  p["QH_on_off_20px"] = [](LiceBitmap& b, int, int w, int) { RoundSwitch(b, w, Mark::None); };
  p["minus_25px"] = [](LiceBitmap& b, int, int w, int) { RoundSwitch(b, w, Mark::Minus); };
  p["plus_25px"] = [](LiceBitmap& b, int, int w, int) { RoundSwitch(b, w, Mark::Plus); };
  p["Prev_left_20px"] = [](LiceBitmap& b, int, int w, int) { ArrowSquare(b, w, Mark::Left); };
  p["Next_right_20px"] = [](LiceBitmap& b, int, int w, int) { ArrowSquare(b, w, Mark::Right); };
  p["tab_synth_85x50"] = [](LiceBitmap& b, int, int w, int h) { Tab(b, w, h, "SYNTH"); };
  p["tab_scope_85x50"] = [](LiceBitmap& b, int, int w, int h) { Tab(b, w, h, "SCOPE"); };
  p["tab_about_85x50"] = [](LiceBitmap& b, int, int w, int h) { Tab(b, w, h, "ABOUT"); };
  // The label pointer is captured as is; every caller here passes a string literal, which lasts
  // for the whole program.
  auto trace = [](const char* label, Colour colour) {
    return [label, colour](LiceBitmap& b, int, int w, int h) { TraceButton(b, w, h, label, colour); };
  };
  p["lfo1_on_off"] = trace("LFO 1", Rgb(0, 100, 255));
  p["lfo2_on_off"] = trace("LFO 2", Rgb(0, 220, 255));
  p["lfo3_on_off"] = trace("LFO 3", Rgb(0, 255, 100));
  p["volume_env_on_off"] = trace("VOL ENV", Rgb(127, 127, 127));
  p["filter_env_on_off"] = trace("FLT ENV", Rgb(127, 127, 255));
  p["output_on_off"] = trace("OUTPUT", Rgb(255, 250, 250));
  p["hollow_half_filled_scope_button"] = [](LiceBitmap& b, int, int w, int h) { DrawModeButton(b, w, h); };

  p["waveform_display_osc1"] = [](LiceBitmap& b, int, int w, int h) { WaveformDisplay(b, w, h, Rgb(160, 225, 255)); };
  p["waveform_display_osc2"] = [](LiceBitmap& b, int, int w, int h) { WaveformDisplay(b, w, h, Rgb(160, 255, 255)); };
  p["waveform_display_osc3"] = [](LiceBitmap& b, int, int w, int h) { WaveformDisplay(b, w, h, Rgb(160, 255, 225)); };
  // Its lowest 17 rows stay clear: the section's labels lie beneath them.
  p["pitch_env_display_220x80"] = [](LiceBitmap& b, int, int w, int) { Screen(b, 0, 0, w, 63, 5.0f, true); };
  // The envelope and distortion displays all share this grid screen, drawn to the full size of
  // each bitmap.
  auto screen = [](LiceBitmap& b, int, int w, int h) { Screen(b, 0, 0, w, h, 5.0f, true); };
  p["volume_env_120x45"] = screen;
  p["filter_env_120x45"] = screen;
  p["disto_display_120x36"] = screen;
  p["disto_curve_display_128x128"] = [](LiceBitmap& b, int, int w, int h) { CurveDisplay(b, w, h); };
  // A plain screen with no grid, shared by all the text-readout displays in the list below.
  auto strip = [](LiceBitmap& b, int, int w, int h) { LcdStrip(b, w, h); };
  for (const char* name : {"preset_display_185x20", "disto_name_display_135x20", "eq_frequency_display",
                           "waveform_name_display", "zoom_display"})
    p[name] = strip;
  p["filter_type_display"] = [](LiceBitmap& b, int, int w, int h) { LitPlate(b, w, h); };
  // Clear at the top: captions of the sections above reach into it.
  p["info_display"] = [](LiceBitmap& b, int, int w, int h) { LcdStrip(b, w, h, 9); };
  p["wave_display"] = [](LiceBitmap& b, int, int w, int h) { ScopeFrame(b, w, h); };

  p["slider_handle_14px_14px"] = [](LiceBitmap& b, int, int w, int) { Handle(b, w); };
  p["slider_background_82px_14px"] = [](LiceBitmap& b, int, int w, int h) { Track(b, w, h); };
  p["slider_background_104px_14px"] = [](LiceBitmap& b, int, int w, int h) { Track(b, w, h); };
  p["KromVelto_GUI_background_FREE"] = [](LiceBitmap& b, int, int w, int h) { Background(b, w, h); };
  p["Controls_Background_FREE"] = [](LiceBitmap& b, int, int w, int h) { ControlsBackground(b, w, h); };
  p["bass_kick_design_tool_FREE"] = [](LiceBitmap& b, int, int w, int h) {
    Text(b, "BASS & KICK DESIGN TOOL", IntRect{0, (h - 18) / 2, w, h}, 15, kTextDim.WithAlpha(0.85f), kTextAlignLeft, true);
  };
  p["x64"] = [](LiceBitmap& b, int, int w, int h) {
    // The absolute distance minus 0.8 draws only a thin outline of the rounded box, with no fill.
    Fill(b, b.Bounds(), [=](float x, float y) { return std::fabs(RoundBox(x, y, 1.5f, 3.5f, w - 1.5f, h - 3.5f, 5)) - 0.8f; }, kAccentDim);
    Text(b, "64-BIT", IntRect{0, (h - 16) / 2, w, h}, 13, kTextDim, kTextAlignCentre, true);
  };
  p["Quarnholt_logo_txt_740x450"] = [](LiceBitmap& b, int, int w, int h) { Logo(b, w, h); };
  p["QH_Team_Text"] = [](LiceBitmap& b, int, int w, int) {
    Text(b, "KROM::VELTO 1.8.1", IntRect{0, 2, w, 26}, 20, kText, kTextAlignCentre, true);
    Text(b, "made by the Quarnholt team", IntRect{0, 30, w, 48}, 14, kTextDim, kTextAlignCentre, false);
  };
  p["VST_Logo"] = [](LiceBitmap& b, int, int w, int h) {
    Fill(b, b.Bounds(), [=](float x, float y) { return std::fabs(RoundBox(x, y, 2, 2, w - 2, h - 2, 8)) - 1.0f; }, kTextDim);
    Text(b, "VST", IntRect{0, 10, w, 50}, 38, kText, kTextAlignCentre, true);
    Text(b, "PLUG-IN  2.4", IntRect{0, 52, w, 68}, 11, kAccent, kTextAlignCentre, true);
  };
  // The globe's centre row and radius are fixed; only its horizontal centre follows the width.
  p["QH_URL_icon"] = [](LiceBitmap& b, int, int w, int) { Globe(b, w * 0.5f, 60, 28); };
  p["FB_URL_icon"] = [](LiceBitmap& b, int, int w, int) { Bubbles(b, w * 0.5f, 62); };
  p["free_version_info_txt"] = [](LiceBitmap& b, int, int w, int) {
    Text(b, "FREE VERSION", IntRect{0, 4, w, 32}, 24, kAccent, kTextAlignCentre, true);
    Text(b,
         "This edition is free to use: make kicks, basses, leads and pads with it.\n"
         "Every section of the synthesizer is here, with 128 factory programs to start from.\n"
         "Thank you for playing it - we love to hear the sounds you make.",
         IntRect{0, 44, w, 140}, 16, kText, kTextAlignCentre, false);
  };
  // The map is returned by value; DrawArtwork keeps one copy in a function-local static.
  return p;
}

// Removes everything up to the last '/' and from the last '.' onward. So "img/knob_40px.png" gives
// "knob_40px" and "a.b.png" gives "a.b"; a name with neither comes back unchanged.
std::string Stem(const std::string& fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  std::string stem = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = stem.rfind('.');
  return dot == std::string::npos ? stem : stem.substr(0, dot);
}

}  // namespace

// Returns false, leaving out untouched, when the stem has no painter or any count or size is below
// 1. Otherwise out becomes frameWidth wide and frameHeight × frames tall, so 101 frames of 40
// pixels give 40 × 4040.
bool DrawArtwork(const std::string& fileName, int frames, int frameWidth, int frameHeight, LiceBitmap& out) {
  // The static map is built once, on the first call, and later calls only look names up in it.
  static const std::map<std::string, Painter> painters = Painters();
  const auto found = painters.find(Stem(fileName));
  if (found == painters.end() || frames < 1 || frameWidth < 1 || frameHeight < 1) return false;
  out = LiceBitmap(frameWidth, frameHeight * frames, 0);
  // The painter receives the per-frame size and works out each frame's band from it.
  found->second(out, frames, frameWidth, frameHeight);
  return true;
}

}  // namespace bitmapgen
