#include "platform/iplug/FileChooser.h"

#include <filesystem>
#include <utility>

FileChooser::PathEntry::PathEntry(FileChooser& owner) : IControl(nullptr, IntRect{}), m_Owner(owner) {
  SetTextEntryLength(kMaxPathLength);
}

void FileChooser::PathEntry::TextEntered(const char* text) { m_Owner.AnswerTyped(text ? text : ""); }

FileChooser::FileChooser(std::unique_ptr<FileDialog> dialog) : m_Dialog(std::move(dialog)), m_Entry(*this) {}

FileChooser::~FileChooser() { Cancel(false); }

void FileChooser::SetDialog(std::unique_ptr<FileDialog> dialog) {
  if (m_DialogOpen) Cancel(true);
  m_Dialog = std::move(dialog);
}

void FileChooser::SetEntryField(EntryField open, EntryIsOpen isOpen) {
  m_OpenEntry = std::move(open);
  m_EntryIsOpen = std::move(isOpen);
}

void FileChooser::Ask(int action, const std::string& directory, const std::string& extensions, Choice chosen) {
  Cancel(true);
  if (!chosen) return;
  m_Chosen = std::move(chosen);
  m_Directory = directory;
  if (m_Dialog && m_Dialog->Start(action, directory, extensions)) {
    m_DialogOpen = true;
    return;
  }
  std::string initial = directory;
  if (!initial.empty() && initial.back() != '/' && initial.back() != '\\') initial += '/';
  m_EntryOpen = true;
  if (!m_OpenEntry || !m_OpenEntry(&m_Entry, initial)) Answer(std::string());
}

void FileChooser::Poll() {
  if (m_DialogOpen) {
    std::string path;
    switch (m_Dialog->Poll(path)) {
      case FileDialog::State::kRunning:
        return;
      case FileDialog::State::kChosen:
        Answer(path);
        return;
      case FileDialog::State::kCancelled:
        Answer(std::string());
        return;
    }
  }
  if (m_EntryOpen && m_EntryIsOpen && !m_EntryIsOpen(&m_Entry)) Answer(std::string());
}

void FileChooser::Cancel(bool answer) {
  if (m_DialogOpen && m_Dialog) m_Dialog->Stop();
  m_DialogOpen = false;
  m_EntryOpen = false;
  Choice chosen = std::move(m_Chosen);
  m_Chosen = nullptr;
  if (answer && chosen) chosen(std::string());
}

void FileChooser::Answer(const std::string& path) {
  m_DialogOpen = false;
  m_EntryOpen = false;
  // The one who asked may ask again from inside its answer.
  Choice chosen = std::move(m_Chosen);
  m_Chosen = nullptr;
  // A path with a line break in it is two answers, not one: nothing is opened or written.
  const bool oneLine = path.find_first_of("\r\n") == std::string::npos;
  if (chosen) chosen(oneLine ? path : std::string());
}

void FileChooser::AnswerTyped(const std::string& text) {
  if (!m_EntryOpen) return;  // the question it belonged to is over
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  std::string path = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  // A typed name without a folder means the folder the field started in, not the host's
  // current directory.
  if (!path.empty() && !m_Directory.empty() && !std::filesystem::path(path).is_absolute())
    path = m_Directory + "/" + path;
  Answer(path);
}
