// What the editor asks of the desktop: popup menus, text entry fields, file dialogs and web
// pages. The window layer answers them; tests install their own answers. Without one, menus and
// dialogs answer "nothing chosen" and web pages do not open.
#pragma once

#include <functional>
#include <string>

#include "platform/draw/DrawTypes.h"
#include "platform/iplug/ContextMenu.h"
#include "platform/iplug/HeapString.h"

class IControl;

class EditorPopups {
 public:
  // Receives the chosen path later; an empty one when the user cancelled.
  using FileChoice = std::function<void(const std::string& path)>;

  virtual ~EditorPopups() = default;
  // Sets menu->SetChosenIndex and answers true when an item was chosen.
  virtual bool ShowContextMenu(ContextMenu* menu, const IntRect& rect) = 0;
  // Answers the entered text through control->TextEntered, now or later.
  virtual void ShowTextEntry(IControl* control, const TextStyle& style, const IntRect& rect,
                             const char* initialText, int maxLength) = 0;
  // Takes a file question over: true when chosen will be called later (with the path, or an
  // empty one on cancel); false leaves it to the desktop's dialog (IGraphics' FileChooser).
  virtual bool AskForFile(int /*action*/, const char* /*directory*/, const char* /*extensions*/,
                          const FileChoice& /*chosen*/) {
    return false;
  }
  virtual bool OpenWebPage(const char* address) = 0;
};
