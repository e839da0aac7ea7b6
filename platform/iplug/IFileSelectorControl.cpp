/*
 * A press asks the editor for a file and marks the control as selecting, which paints frame 1. The
 * answer arrives later through FileChosen. FileChosen stores the path, moves the starting
 * directory to the path's folder, flips the value and pushes it, so the plug-in sees every answer
 * as a change.
 */
#include "platform/iplug/IFileSelectorControl.h"

#include "platform/iplug/IGraphics.h"

namespace {
#if defined(_WIN32)
// On Windows, both slash kinds end a folder name.
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif
}  // namespace

IFileSelectorControl::IFileSelectorControl(IPlugBase* plug, const IntRect& rect, const BitmapStrip& bitmap,
                                           int action, const char* directory, const char* extensions)
    : IControl(plug, rect), m_Bitmap(bitmap), m_Directory(directory), m_Extensions(extensions), m_Action(action) {}

void IFileSelectorControl::MousePressed(int, int, MouseState*) {
  IGraphics* graphics = GetGUI();
  // A press while a question is open is ignored, so each control has at most one question open.
  if (!graphics || m_State == kSelecting) return;
  m_State = kSelecting;
  MarkChanged(false);
  graphics->AskForFile(m_Action, m_Directory.Get(), m_Extensions.Get(),
                       [this](const std::string& path) { FileChosen(path); });
}

void IFileSelectorControl::FileChosen(const std::string& path) {
  m_File.Set(path.c_str());
  // The next dialog starts where this file lies.
  const std::size_t separator = path.find_last_of(kSeparators);
  // A separator at position 0 keeps the root: "/song.fxp" leaves "/". An empty (cancelled) path or
  // a bare name has no separator, so the directory stays as it was.
  if (separator != std::string::npos) m_Directory.Set(path.substr(0, separator == 0 ? 1 : separator).c_str());
  // The value toggles between 0 and 1 on every answer, cancel included.
  SetValue(GetValue() > 0.5 ? 0.0 : 1.0);
  m_State = kDone;
  MarkChanged(true);
}

bool IFileSelectorControl::Paint(IGraphics* graphics) {
  if (!graphics || !m_Bitmap.IsValid()) return false;
  const BlendMode blend = PaintBlend();
  graphics->PaintBitmap(m_Bitmap, m_Rect, m_State == kSelecting ? 1 : 0, &blend);
  return true;
}
