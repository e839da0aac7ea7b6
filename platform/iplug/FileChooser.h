// Answers the editor's file questions with the desktop's dialog, or, where the desktop has
// none, with an entry field in the editor for the path. Nothing here waits: a question opens
// the dialog or the field and returns; the editor's idle calls Poll, which hands the answer
// to the one who asked. One question at a time: a new one ends the one still open.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/iplug/FileDialog.h"
#include "platform/iplug/IControl.h"

class FileChooser {
 public:
  static constexpr int kMaxPathLength = 4096;

  // Receives the chosen path; an empty one when the user cancelled or the answer was no single
  // line (a path with a line break in it is refused).
  using Choice = std::function<void(const std::string& path)>;
  // Opens an entry field in the editor holding initialText, whose accepted text reaches
  // receiver->TextEntered; false when the editor can show none.
  using EntryField = std::function<bool(IControl* receiver, const std::string& initialText)>;
  // Whether the entry field opened for receiver is still open: one that closed without an
  // answer was cancelled. Null when the editor cannot tell (the question then stays open until
  // the field answers or another question replaces it).
  using EntryIsOpen = std::function<bool(const IControl* receiver)>;

  explicit FileChooser(std::unique_ptr<FileDialog> dialog);
  ~FileChooser();  // ends what is open without answering
  FileChooser(const FileChooser&) = delete;
  FileChooser& operator=(const FileChooser&) = delete;

  // Replaces the desktop's dialog (tests give their own; null: the entry field only).
  void SetDialog(std::unique_ptr<FileDialog> dialog);
  void SetEntryField(EntryField open, EntryIsOpen isOpen);

  // Opens a dialog to choose a file to open (action 0) or to save (1), starting in directory,
  // offering the extensions ("qh bgp fxp"). A question still open is answered "cancelled".
  // When neither a dialog nor an entry field can be shown, chosen hears "cancelled" at once.
  void Ask(int action, const std::string& directory, const std::string& extensions, Choice chosen);
  // Hands over an answer that has arrived; never waits.
  void Poll();
  bool Asking() const { return static_cast<bool>(m_Chosen); }
  // Ends what is open; with answer, the one who asked hears "cancelled".
  void Cancel(bool answer);

 private:
  // Receives the entry field's text in place of the control that asked.
  class PathEntry : public IControl {
   public:
    explicit PathEntry(FileChooser& owner);
    void TextEntered(const char* text) override;

   private:
    FileChooser& m_Owner;
  };

  void Answer(const std::string& path);
  void AnswerTyped(const std::string& text);

  std::unique_ptr<FileDialog> m_Dialog;
  EntryField m_OpenEntry;
  EntryIsOpen m_EntryIsOpen;
  PathEntry m_Entry;
  bool m_DialogOpen = false;
  bool m_EntryOpen = false;
  std::string m_Directory;  // of the open question, for a relative path typed in the field
  Choice m_Chosen;
};
