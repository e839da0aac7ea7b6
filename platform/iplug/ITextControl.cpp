/*
 * Draws a styled text from a thread-shared buffer and tracks where it lands, so repaints can cover
 * text that overruns its rectangle. DrawText records the area actually painted, and PaintBounds
 * measures the current text, caching the measurement until the text changes.
 */
#include "platform/iplug/ITextControl.h"

#include <cstring>

#include "platform/draw/TextRenderer.h"
#include "platform/iplug/IGraphics.h"

namespace {
// Glyphs may reach a pixel or two past the measured advance.
constexpr int kOverhang = 2;
}  // namespace

ITextControl::ITextControl(IPlugBase* plug, const IntRect& rect, const TextStyle& style, const char* text,
                           int paramIdx)
    : IControl(plug, rect, paramIdx), m_Text(text) {
  m_TextStyle = style;
}

bool ITextControl::SetTextFromPlug(const char* text) {
  // An unchanged text returns false without marking the control changed.
  if (!m_Text.Set(text)) return false;
  MarkChanged(false);
  return true;
}

bool ITextControl::Paint(IGraphics* graphics) {
  char text[SharedText::kCapacity];
  m_Text.Get(text, sizeof text);
  return DrawText(graphics, text);
}

// Example: Left 10, width 100 and a text 40 wide, centred, give left = 10 + 30 = 40 and the area
// 38..82 horizontally.
IntRect ITextControl::TextArea(const char* text) const {
  if (!text || !*text) return IntRect{};
  const TextExtent extent = TextRenderer::Measure(text, m_TextStyle);
  int left = m_Rect.Left;
  if (m_TextStyle.Alignment == kTextAlignCentre)
    left = m_Rect.Left + (m_Rect.Width() - extent.Width) / 2;
  else if (m_TextStyle.Alignment == kTextAlignRight)
    left = m_Rect.Right - extent.Width;
  return IntRect{left - kOverhang, m_Rect.Top - kOverhang, left + extent.Width + kOverhang,
                 m_Rect.Top + extent.Height + kOverhang};
}

IntRect ITextControl::PaintBounds() const {
  char text[SharedText::kCapacity];
  m_Text.Get(text, sizeof text);
  // Measuring only when the text differs from the last measured one keeps repeated bounds queries
  // cheap.
  if (std::strcmp(text, m_MeasuredText) != 0) {
    std::memcpy(m_MeasuredText, text, sizeof text);
    m_MeasuredRect = TextArea(text);
  }
  return m_Rect.Union(m_DrawnRect).Union(m_MeasuredRect);
}

bool ITextControl::DrawText(IGraphics* graphics, const char* text) {
  if (!graphics || !text || !*text) return false;
  m_DrawnRect = TextArea(text);
  return graphics->PaintText(m_TextStyle, text, m_Rect);
}
