/*
 * Sets up a selector menu for the note transpose mode parameter with ten items. NoteModeName
 * supplies both the popup items and the face.
 */
#include "editor/controls/IQhNoteModePresetMenu.h"

#include "base/ParameterIds.h"
#include "voice/Note.h"

namespace {

constexpr int kModes = 10;

// Ignores the value and names the rounded choice the menu computed.
std::string Face(int choice, double) { return NoteModeName(choice); }

}  // namespace

IQhNoteModePresetMenu::IQhNoteModePresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style,
                                             const ArgbColor& background)
    : IQhSelectorMenu(plugin, 0,
                      Choices{ParameterIndex::kNoteTransposeMode, kModes, NoteModeName, nullptr, Face}, rect,
                      style, background) {}
