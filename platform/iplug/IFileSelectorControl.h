// A bitmap button that opens a file dialog: open (action 0) or save (action 1), with a list of
// extensions. The dialog does not hold the editor up: the answer comes later through
// FileChosen. The chosen path (empty on cancel) and its folder stay in the control.
#pragma once

#include <string>

#include "platform/iplug/BitmapStrip.h"
#include "platform/iplug/HeapString.h"
#include "platform/iplug/IControl.h"

class IFileSelectorControl : public IControl {
 public:
  enum Action : int { kFileOpen = 0, kFileSave = 1 };
  enum State : int { kIdle = 0, kSelecting = 1, kDone = 2 };

  IFileSelectorControl(IPlugBase* plug, const IntRect& rect, const BitmapStrip& bitmap, int action,
                       const char* directory = "", const char* extensions = "");
  ~IFileSelectorControl() override = default;

  // Opens the dialog (a press while it is open does nothing).
  void MousePressed(int x, int y, MouseState* mouse) override;
  bool Paint(IGraphics* graphics) override;
  // The dialog's answer: keeps the path and its folder, toggles the value and redraws.
  virtual void FileChosen(const std::string& path);

  const HeapString& GetFile() const { return m_File; }
  const HeapString& GetDirectory() const { return m_Directory; }
  int GetState() const { return m_State; }
  int GetAction() const { return m_Action; }

 protected:
  BitmapStrip m_Bitmap;
  HeapString m_File;
  HeapString m_Directory;
  HeapString m_Extensions;
  int m_Action;
  int m_State = kIdle;
};
