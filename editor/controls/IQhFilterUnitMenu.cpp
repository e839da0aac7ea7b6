#include "editor/controls/IQhFilterUnitMenu.h"

#include <cmath>

#include "core/KromVelto.h"
#include "effects/FilterUnit.h"

namespace {

constexpr int kOscillatorParams[] = {11, 12, 32, 33, 53, 54};
constexpr int kFilter1Unit = 6;
constexpr int kFilter2Unit = 7;
constexpr int kOscillatorFilters = 5;
constexpr const char* kShortNames[kOscillatorFilters] = {"PK LP", "PK HP", "PK BP", "BW HP", "BW LP"};
constexpr const char* kLongNames[kOscillatorFilters] = {"Paul Kellett LP", "Paul Kellett HP", "Paul Kellett BP",
                                                        "Butterworth HP", "Butterworth LP"};

}  // namespace

IQhFilterUnitMenu::IQhFilterUnitMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style,
                                     const ArgbColor& background)
    : IQhSelectorMenu(plugin, rect, style, background), m_Unit(unit) {}

int IQhFilterUnitMenu::ParamIndex() const {
  if (m_Unit == kFilter1Unit) return 118;
  if (m_Unit == kFilter2Unit) return 119;
  return m_Unit >= 0 && m_Unit < 6 ? kOscillatorParams[m_Unit] : -1;
}

int IQhFilterUnitMenu::ItemCount() const {
  if (m_Unit == kFilter1Unit) return Quarnholt::kFilter1TypeCount;
  if (m_Unit == kFilter2Unit) return Quarnholt::kFilter2TypeCount;
  return kOscillatorFilters;
}

double IQhFilterUnitMenu::ValueForItem(int item) const {
  const int n = ItemCount();
  return n > 1 ? item / static_cast<double>(n - 1) : 0.0;
}

std::string IQhFilterUnitMenu::ItemText(int item) const {
  if (m_Unit == kFilter1Unit) return Quarnholt::Filter1TypeLongName(item);
  if (m_Unit == kFilter2Unit) return Quarnholt::Filter2TypeLongName(item);
  return item >= 0 && item < kOscillatorFilters ? kLongNames[item] : "";
}

int IQhFilterUnitMenu::CurrentChoice() const {
  if (!m_Plugin) return -1;
  if (m_Unit == kFilter1Unit) return m_Plugin->MainFilterUnit().Filter1Type();
  if (m_Unit == kFilter2Unit) return m_Plugin->MainFilterUnit().Filter2Type();
  return static_cast<int>(std::floor(SlotValue(ParamIndex()) * 4.0 + 0.5));
}

std::string IQhFilterUnitMenu::Face() const {
  const int choice = CurrentChoice();
  if (m_Unit == kFilter1Unit)
    return choice >= 0 && choice < Quarnholt::kFilter1TypeCount ? Quarnholt::Filter1TypeShortName(choice) : "";
  if (m_Unit == kFilter2Unit)
    return choice >= 0 && choice < Quarnholt::kFilter2TypeCount ? Quarnholt::Filter2TypeShortName(choice) : "";
  return choice >= 0 && choice < kOscillatorFilters ? kShortNames[choice] : "Unknown";
}
