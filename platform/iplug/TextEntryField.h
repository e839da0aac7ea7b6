// A one-line entry field drawn by the editor over a control: a caret, typing, Backspace and
// Delete, Left/Right/Home/End, Return accepts and Escape cancels. The text is UTF-8 and holds at
// most a given number of characters; a text longer than the field scrolls to keep the caret in
// sight. Every step is one event handed in: nothing here waits.
#pragma once

#include <cstddef>
#include <string>

#include "platform/draw/DrawTypes.h"
#include "platform/draw/LiceBitmap.h"
#include "platform/iplug/KeyStroke.h"

class IControl;

class TextEntryField {
 public:
  static constexpr int kMaxCharacters = 1024;  // whatever the caller asks for
  static constexpr int kInset = 2;             // pixels between the frame and the text

  void Open(IControl* control, const TextStyle& style, const IntRect& rect, const char* initialText,
            int maxCharacters);
  bool IsOpen() const { return m_Control != nullptr; }
  IControl* Control() const { return m_Control; }
  const std::string& Text() const { return m_Text; }
  // Byte offset of the caret in Text().
  std::size_t Caret() const { return m_Caret; }
  int MaxCharacters() const { return m_MaxCharacters; }
  IntRect Area() const { return m_Control ? m_Rect : IntRect{}; }

  // Inserts typed UTF-8 at the caret, as far as the limit allows; control characters are
  // dropped. False when nothing changed.
  bool Type(const char* utf8);
  // Editing keys; Return hands the text to the control (TextEntered) and closes the field,
  // Escape closes it without. Answers true when the field changed or closed.
  bool Key(EditorKey key);
  // Closes without answering.
  void Cancel();

  void Paint(LiceBitmap& surface, const IntRect& clip);

 private:
  std::size_t Characters() const;
  std::size_t PreviousBoundary(std::size_t at) const;
  std::size_t NextBoundary(std::size_t at) const;

  IControl* m_Control = nullptr;
  TextStyle m_Style;
  IntRect m_Rect;
  std::string m_Text;
  std::size_t m_Caret = 0;
  int m_MaxCharacters = 0;
  int m_ScrollPixels = 0;
};
