/*
 * Passes the chosen path to the plug-in. A save first backs up any existing file, then writes a
 * program or preset text file; an open loads the matching kind.
 */
#include "editor/controls/IQhFileSelector.h"

#include "core/KromVelto.h"
#include "presets/ProgramFiles.h"

IQhFileSelector::IQhFileSelector(KromVelto* plugin, const IntRect& rect, const BitmapStrip& bitmap, int action)
    : IFileSelectorControl(plugin, rect, bitmap, action, "", kExtensions), m_Plugin(plugin) {}

void IQhFileSelector::FileChosen(const std::string& path) {
  // The base handler runs first, even for the empty path of a cancelled dialog.
  IFileSelectorControl::FileChosen(path);
  if (!m_Plugin || path.empty()) return;
  const bool programFile = IsProgramFilePath(path);
  if (m_Action == kFileSave) {
    BackupExistingFile(path);
    if (programFile)
      m_Plugin->SaveFxpFile(path);
    else
      m_Plugin->SavePresetTextFile(path);
  } else if (programFile) {
    m_Plugin->LoadFxpFile(path);
  } else {
    m_Plugin->LoadPresetTextFile(path);
  }
}
