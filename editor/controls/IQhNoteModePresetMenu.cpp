#include "editor/controls/IQhNoteModePresetMenu.h"

#include "core/KromVelto.h"

IQhNoteModePresetMenu::IQhNoteModePresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style, const ArgbColor& background)
    : IControl(plugin, rect), m_Plugin(plugin), m_Background(background) {
  if (style) SetTextStyle(*style);
}
