#include "editor/controls/IQhDistoPresetMenu.h"

#include <cstdio>

#include "core/KromVelto.h"

namespace {
constexpr int kParam = 102;
}

IQhDistoPresetMenu::IQhDistoPresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style,
                                       const ArgbColor& background)
    : IQhSelectorMenu(plugin, rect, style, background) {}

int IQhDistoPresetMenu::ParamIndex() const { return kParam; }
int IQhDistoPresetMenu::ItemCount() const { return Quarnholt::Distortion::kCurveTypeCount; }
double IQhDistoPresetMenu::ValueForItem(int item) const { return item / 41.0; }
std::string IQhDistoPresetMenu::ItemText(int item) const { return Quarnholt::CurveTypeName(static_cast<unsigned>(item)); }

int IQhDistoPresetMenu::CurrentChoice() const {
  return m_Plugin ? m_Plugin->DisplayDistortionStage().DistortionUnit().CurveType() : -1;
}

std::string IQhDistoPresetMenu::Face() const {
  // The face counts from 0 while the popup numbers from 1.
  const int type = CurrentChoice();
  char text[64];
  std::snprintf(text, sizeof text, "%02d: %s", type, Quarnholt::CurveTypeName(static_cast<unsigned>(type)));
  return text;
}
