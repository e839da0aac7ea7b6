// What the editor asks of the desktop: popup menus, text entry fields, file dialogs and web
// pages. The window layer answers them; tests install their own answers. Without one, menus and
// dialogs answer "nothing chosen" and web pages do not open.
#pragma once

#include "platform/draw/DrawTypes.h"
#include "platform/iplug/ContextMenu.h"
#include "platform/iplug/HeapString.h"

class IControl;

class EditorPopups {
 public:
  virtual ~EditorPopups() = default;
  // Sets menu->SetChosenIndex and answers true when an item was chosen.
  virtual bool ShowContextMenu(ContextMenu* menu, const IntRect& rect) = 0;
  // Answers the entered text through control->TextEntered, now or later.
  virtual void ShowTextEntry(IControl* control, const TextStyle& style, const IntRect& rect,
                             const char* initialText, int maxLength) = 0;
  // Leaves the chosen path in file (empty on cancel) and its folder in directory.
  virtual void AskForFile(HeapString* file, int action, HeapString* directory, const char* extensions) = 0;
  virtual bool OpenWebPage(const char* address) = 0;
};
