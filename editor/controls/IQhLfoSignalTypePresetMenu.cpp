#include "editor/controls/IQhLfoSignalTypePresetMenu.h"

#include "core/KromVelto.h"

IQhLfoSignalTypePresetMenu::IQhLfoSignalTypePresetMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style, const ArgbColor& background)
    : IControl(plugin, rect), m_Plugin(plugin), m_Unit(unit), m_Background(background) {
  if (style) SetTextStyle(*style);
}
