#include "editor/controls/IQhPresetMenu.h"

#include "core/KromVelto.h"

IQhPresetMenu::IQhPresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style, const ArgbColor& background)
    : IControl(plugin, rect), m_Plugin(plugin), m_Background(background) {
  if (style) SetTextStyle(*style);
}
