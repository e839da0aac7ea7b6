#include "platform/iplug/ITextControl.h"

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
  if (!m_Text.Set(text)) return false;
  MarkChanged(false);
  return true;
}

bool ITextControl::Paint(IGraphics* graphics) {
  char text[SharedText::kCapacity];
  m_Text.Get(text, sizeof text);
  return DrawText(graphics, text);
}

bool ITextControl::DrawText(IGraphics* graphics, const char* text) {
  if (!graphics || !text || !*text) return false;
  const TextExtent extent = TextRenderer::Measure(text, m_TextStyle);
  int left = m_Rect.Left;
  if (m_TextStyle.Alignment == kTextAlignCentre)
    left = m_Rect.Left + (m_Rect.Width() - extent.Width) / 2;
  else if (m_TextStyle.Alignment == kTextAlignRight)
    left = m_Rect.Right - extent.Width;
  m_DrawnRect = IntRect{left - kOverhang, m_Rect.Top - kOverhang, left + extent.Width + kOverhang,
                        m_Rect.Top + extent.Height + kOverhang};
  return graphics->PaintText(m_TextStyle, text, m_Rect);
}
