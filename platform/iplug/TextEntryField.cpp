/*
 * Keeps the text, caret and scroll offset of a one-line entry field and applies typing, editing
 * keys and painting to them. Open resets the state and types the initial text. Type filters input
 * down to whole printable UTF-8 characters and inserts as many as the character limit allows. Key
 * moves the caret by whole characters or edits, and Return and Escape close the field through
 * Cancel. The caret is a byte offset that each editing step keeps on a character boundary, and
 * Paint adjusts the scroll it keeps between paints.
 */
#include "platform/iplug/TextEntryField.h"

#include <algorithm>
#include <cstring>

#include "platform/draw/TextRenderer.h"
#include "platform/iplug/IControl.h"

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the UTF-8 character starting at text, or 0 when it is not one.
std::size_t CharacterBytes(const char* text) {
  const unsigned char c = static_cast<unsigned char>(text[0]);
  // Lead bytes 0xC2–0xDF start two bytes, 0xE0–0xEF three and 0xF0–0xF4 four; a stray continuation
  // byte, 0xC0, 0xC1 or 0xF5 and up gives 0.
  std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c < 0xE0) ? 2 : (c >= 0xE0 && c < 0xF0) ? 3 : (c >= 0xF0 && c < 0xF5) ? 4 : 0;
  // The terminator is not a continuation byte, so a character cut short by the string's end yields
  // 0 and no read goes past it.
  for (std::size_t i = 1; i < n; ++i)
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) return 0;
  return n;
}

// The text with every byte that is not part of a whole printable UTF-8 character dropped.
std::string Printable(const char* text) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p;) {
    const std::size_t n = CharacterBytes(p);
    // A bad byte is skipped alone, so decoding picks up again at the very next byte.
    if (n == 0) {
      ++p;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    // Every multi-byte character is kept; single bytes below 0x20, such as tab and newline, and
    // 0x7F are dropped.
    if (n > 1 || (c >= 0x20 && c != 0x7F)) out.append(p, n);
    p += n;
  }
  return out;
}

}  // namespace

void TextEntryField::Open(IControl* control, const TextStyle& style, const IntRect& rect, const char* initialText,
                          int maxCharacters) {
  m_Control = control;
  m_Style = style;
  m_Style.Alignment = kTextAlignLeft;
  m_Style.Color = style.EntryForeground;
  m_Rect = rect;
  // A negative limit becomes 0, and then Type inserts nothing at all.
  m_MaxCharacters = std::clamp(maxCharacters, 0, kMaxCharacters);
  m_Text.clear();
  m_Caret = 0;
  m_ScrollPixels = 0;
  // Type does nothing without m_Control, so the control is stored first; with the caret at 0 the
  // initial text is inserted there, and any text past the limit is cut off.
  Type(initialText);
}

std::size_t TextEntryField::Characters() const {
  std::size_t n = 0;
  // Counts lead bytes only: "aé" is 61 C3 A9, three bytes but two characters.
  for (char c : m_Text) n += !IsContinuation(static_cast<unsigned char>(c));
  return n;
}

std::size_t TextEntryField::PreviousBoundary(std::size_t at) const {
  if (at == 0) return 0;
  // Steps back over continuation bytes: in "aé" with the caret at 3, index 2 holds A9 and index 1
  // holds C3, so the result is 1.
  --at;
  while (at > 0 && IsContinuation(static_cast<unsigned char>(m_Text[at]))) --at;
  return at;
}

std::size_t TextEntryField::NextBoundary(std::size_t at) const {
  // At or past the end the caret stays at the end.
  if (at >= m_Text.size()) return m_Text.size();
  ++at;
  while (at < m_Text.size() && IsContinuation(static_cast<unsigned char>(m_Text[at]))) ++at;
  return at;
}

bool TextEntryField::Type(const char* utf8) {
  if (!m_Control) return false;
  const std::string typed = Printable(utf8);
  // min keeps room from wrapping below zero. For example, with a limit of 5, three characters
  // stored and "héllo" typed, room is 2 and bytes becomes 1 + 2 = 3, so "hé" goes in.
  std::size_t room = static_cast<std::size_t>(m_MaxCharacters) - std::min(Characters(), static_cast<std::size_t>(m_MaxCharacters));
  std::size_t bytes = 0;
  while (bytes < typed.size() && room > 0) {
    // typed holds only whole characters, so each step here advances by at least one byte.
    bytes += CharacterBytes(typed.c_str() + bytes);
    --room;
  }
  // Input that was empty, fully filtered out, or met a full field changes nothing.
  if (bytes == 0) return false;
  m_Text.insert(m_Caret, typed, 0, bytes);
  m_Caret += bytes;
  return true;
}

bool TextEntryField::Key(EditorKey key) {
  if (!m_Control) return false;
  const std::size_t caret = m_Caret;
  switch (key) {
    // Each caret key reports whether the caret moved, so Left at position 0 answers false.
    case EditorKey::kLeft: m_Caret = PreviousBoundary(m_Caret); return m_Caret != caret;
    case EditorKey::kRight: m_Caret = NextBoundary(m_Caret); return m_Caret != caret;
    case EditorKey::kHome: m_Caret = 0; return m_Caret != caret;
    case EditorKey::kEnd: m_Caret = m_Text.size(); return m_Caret != caret;
    case EditorKey::kBackspace: {
      if (m_Caret == 0) return false;
      const std::size_t from = PreviousBoundary(m_Caret);
      m_Text.erase(from, m_Caret - from);
      m_Caret = from;
      return true;
    }
    case EditorKey::kDelete: {
      if (m_Caret >= m_Text.size()) return false;
      // The caret stays put while the bytes of the character after it are removed.
      m_Text.erase(m_Caret, NextBoundary(m_Caret) - m_Caret);
      return true;
    }
    case EditorKey::kReturn: {
      // Closed first: the control may open the next field from its answer.
      IControl* control = m_Control;
      // Cancel clears m_Control and m_Text, so both are copied first. The copy also stays intact
      // if TextEntered reopens the field.
      const std::string text = m_Text;
      Cancel();
      control->TextEntered(text.c_str());
      return true;
    }
    case EditorKey::kEscape: Cancel(); return true;
    // Keys not handled here, such as kUp and kDown, report no change.
    default: return false;
  }
}

void TextEntryField::Cancel() {
  m_Control = nullptr;
  m_Text.clear();
  m_Caret = 0;
  m_ScrollPixels = 0;
}

void TextEntryField::Paint(LiceBitmap& surface, const IntRect& clip) {
  // A closed field paints nothing, and neither does one outside the clip.
  if (!m_Control || !m_Rect.Intersects(clip)) return;
  const IntRect box = m_Rect.Intersect(clip);
  LiceFillRect(surface, box, m_Style.EntryBackground.ToPixel(), BlendMode{kBlendCopy, 1.0f}, &clip);
  // The inset applies only horizontally; the text keeps the field's full height.
  const IntRect inner{m_Rect.Left + kInset, m_Rect.Top, m_Rect.Right - kInset, m_Rect.Bottom};
  const std::string beforeCaret = m_Text.substr(0, m_Caret);
  // The caret's position is the pixel width of the bytes before it, and empty text skips the
  // measurement.
  const int caretX = beforeCaret.empty() ? 0 : TextRenderer::Measure(beforeCaret.c_str(), m_Style).Width;
  // Scroll just enough to keep the caret inside the field.
  const int visible = std::max(1, inner.Width() - 1);
  // Suppose inner is 100 pixels wide, giving visible 99. A caret at 150 with scroll 0 sets scroll
  // to 51, so the caret lands at inner.Left + 99. If the caret later moves back to 30, scroll
  // drops to 30 and the caret sits at the left edge.
  if (caretX - m_ScrollPixels > visible) m_ScrollPixels = caretX - visible;
  if (caretX < m_ScrollPixels) m_ScrollPixels = caretX;
  const IntRect textClip = inner.Intersect(clip);
  // The right edge is pushed far past the field so the text has room beyond it, while textClip
  // keeps the drawing inside inner.
  const IntRect textRect{inner.Left - m_ScrollPixels, inner.Top + 1, inner.Right + 4096, inner.Bottom};
  if (!m_Text.empty()) TextRenderer::Render(surface, m_Text.c_str(), m_Style, textRect, &textClip);
  const int x = inner.Left + caretX - m_ScrollPixels;
  // The caret is one pixel wide and one pixel short of the field's top and bottom.
  const IntRect caret{x, m_Rect.Top + 1, x + 1, m_Rect.Bottom - 1};
  LiceFillRect(surface, caret.Intersect(clip), m_Style.EntryForeground.ToPixel(), BlendMode{kBlendCopy, 1.0f}, &clip);
}
