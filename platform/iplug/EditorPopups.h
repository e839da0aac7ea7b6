// What the editor asks of the desktop: popup menus, text entry fields, file dialogs and web
// pages. None of them waits for the user: a menu or an entry field opens and the call returns;
// the answer arrives later, from the editor's own event handling, so the host's loop is never
// held up. The editor's own drawn service (DrawnPopups) answers menus and entry fields in every
// window; tests may install their own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/draw/DrawTypes.h"
#include "platform/iplug/ContextMenu.h"
#include "platform/iplug/HeapString.h"

class IControl;

class EditorPopups {
 public:
  // Receives the position of the chosen item (separators count). Not called when the menu is
  // dismissed.
  using MenuChoice = std::function<void(int position)>;
  // Receives the chosen path later; an empty one when the user cancelled.
  using FileChoice = std::function<void(const std::string& path)>;

  virtual ~EditorPopups() = default;
  // Opens menu at rect and returns at once; a menu or entry field already open is dismissed.
  virtual void ShowContextMenu(std::unique_ptr<ContextMenu> menu, const IntRect& rect, MenuChoice chosen) = 0;
  // Opens an entry field over rect holding initialText; an accepted text (at most maxLength
  // characters) arrives later through control->TextEntered. A cancelled entry calls nothing.
  virtual void ShowTextEntry(IControl* control, const TextStyle& style, const IntRect& rect,
                             const char* initialText, int maxLength) = 0;
  // Takes a file question over: true when chosen will be called later (with the path, or an
  // empty one on cancel); false leaves it to the desktop's dialog (IGraphics' FileChooser).
  virtual bool AskForFile(int /*action*/, const char* /*directory*/, const char* /*extensions*/,
                          const FileChoice& /*chosen*/) {
    return false;
  }
  // True when the address was handed to the desktop's opener.
  virtual bool OpenWebPage(const char* address) = 0;
  // Dismisses whatever is open without answering; the editor calls it before its controls go.
  virtual void CancelAll() {}
};
