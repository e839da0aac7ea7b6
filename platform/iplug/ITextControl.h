// A text in a rectangle with its own style: top-aligned, "\n" starts a new line, and a text
// wider than its rectangle runs over it (clipped to the window only). The text may be rewritten
// from any thread; it is replaced, and the control marked for redraw, only when it differs.
#pragma once

#include <cstddef>

#include "platform/iplug/IControl.h"
#include "platform/iplug/SharedText.h"

class ITextControl : public IControl {
 public:
  ITextControl(IPlugBase* plug, const IntRect& rect, const TextStyle& style, const char* text = "",
               int paramIdx = -1);
  ~ITextControl() override = default;

  // False, and no redraw, when the text is already this.
  bool SetTextFromPlug(const char* text);
  bool SetText(const char* text) { return SetTextFromPlug(text); }
  std::size_t GetText(char* out, std::size_t bytes) const { return m_Text.Get(out, bytes); }
  bool TextEquals(const char* text) const { return m_Text.Equals(text); }

  bool Paint(IGraphics* graphics) override;
  bool WantsMouse() const override { return m_ParamIdx >= 0; }
  // The rectangle, where the last paint drew and where the current text will go, so a text
  // that grows or shrinks past its rectangle is repainted whole. User-interface thread.
  IntRect PaintBounds() const override;

 protected:
  // Replaces the text without a redraw request, for paints that compute their own text.
  void StoreText(const char* text) { m_Text.Set(text); }
  // Draws text with the control's style and remembers the area it covered.
  bool DrawText(IGraphics* graphics, const char* text);
  // Where text would be drawn.
  IntRect TextArea(const char* text) const;

 private:
  SharedText m_Text;
  IntRect m_DrawnRect;
  mutable char m_MeasuredText[SharedText::kCapacity] = {};
  mutable IntRect m_MeasuredRect;
};
