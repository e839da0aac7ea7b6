#include "editor/controls/IQhDistoPresetMenu.h"

#include <cstdio>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"

namespace {

std::string CurveType(int type) { return Quarnholt::CurveTypeName(static_cast<unsigned>(type)); }
// The type the display copy holds: it follows every way the curve type changes.
int ShownType(KromVelto& plugin) { return plugin.DisplayDistortionStage().DistortionUnit().CurveType(); }

std::string Face(int type, double) {
  // The face counts from 0 while the popup numbers from 1.
  char text[64];
  std::snprintf(text, sizeof text, "%02d: %s", type, Quarnholt::CurveTypeName(static_cast<unsigned>(type)));
  return text;
}

}  // namespace

IQhDistoPresetMenu::IQhDistoPresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style,
                                       const ArgbColor& background)
    : IQhSelectorMenu(plugin, 0,
                      Choices{ParameterIndex::kDistortionType, Quarnholt::Distortion::kCurveTypeCount,
                              CurveType, ShownType, Face},
                      rect, style, background) {}
