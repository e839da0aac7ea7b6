/*
 * Shows the current preset's number and name, rebuilt at each paint. A left press opens a popup of
 * all presets, and choosing one selects that preset. A right press opens a text entry, and the
 * entered text renames the current preset. Both paths then ask the host to refresh its display and
 * report every parameter.
 */
#include "editor/controls/IQhPresetMenu.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/KromVelto.h"
#include "platform/iplug/ContextMenu.h"
#include "platform/iplug/IGraphics.h"

IQhPresetMenu::IQhPresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style,
                             const ArgbColor& background)
    : IControl(plugin, rect), m_Background(background), m_Plugin(plugin) {
  if (style) SetTextStyle(*style);
  SetTextEntryLength(kRenameLength);
}

void IQhPresetMenu::UpdateFace() {
  // One reading of the index for both the number and the name.
  const int current = m_Plugin->CurrentPresetIndex();
  const PresetSlot* preset = m_Plugin->GetPreset(current);
  char number[16];
  // Numbers count from 1: index 0 shows "01: ". A missing preset leaves only the number.
  std::snprintf(number, sizeof number, "%02d: ", current + 1);
  std::string face = std::string(number) + (preset ? preset->Name() : "");
  m_Text.Set(face.c_str(), kFaceLength);
}

void IQhPresetMenu::MousePressed(int, int, MouseState* mouse) {
  IGraphics* graphics = GetGUI();
  if (!m_Plugin || !graphics) return;
  const int current = m_Plugin->CurrentPresetIndex();
  if (mouse && mouse->Right) {
    const PresetSlot* preset = m_Plugin->GetPreset(current);
    // The entry field starts with the current name, or empty when there is no preset.
    graphics->ShowTextEntry(this, nullptr, m_Rect, preset ? preset->Name().c_str() : "");
  } else {
    auto menu = std::make_unique<ContextMenu>(2);
    // Ticks only the current preset.
    for (int i = 0; i < m_Plugin->NPresets(); ++i)
      menu->AddItem(m_Plugin->GetPreset(i)->Name().c_str(), i == current);
    graphics->ShowContextMenu(std::move(menu), m_Rect, [this](int preset) {
      m_Plugin->SelectPreset(preset);
      m_Plugin->RequestHostDisplayUpdate();
      // Selecting a preset changes the parameter values, so the host is told all of them.
      m_Plugin->ReportAllParamsToHost();
      MarkChanged(false);
    });
  }
  MarkChanged(true);
}

void IQhPresetMenu::TextEntered(const char* text) {
  if (!m_Plugin) return;
  std::string name(text ? text : "");
  // Names longer than kRenameTaken (256) are cut before use; a null text becomes empty, which
  // keeps the old name.
  if (name.size() > kRenameTaken) name.resize(kRenameTaken);
  // The slot cuts the name to what it holds; an empty one keeps the old name.
  m_Plugin->ModifyCurrentPreset(name.c_str());
  m_Plugin->RequestHostDisplayUpdate();
  m_Plugin->ReportAllParamsToHost();
  MarkChanged(false);
}

bool IQhPresetMenu::Paint(IGraphics* graphics) {
  if (!m_Plugin || !graphics) return false;
  // Rebuilt at each paint so the face follows preset changes made by the host or the preset
  // switches.
  UpdateFace();
  graphics->PaintFilledRect(m_Background, m_Rect);
  graphics->PaintText(m_TextStyle, m_Text.Get(), m_Rect);
  return true;
}
