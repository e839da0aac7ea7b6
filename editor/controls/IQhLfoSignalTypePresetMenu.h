// An LFO's signal-mode menu: unit 0-2 for the LFOs of oscillators 1-3 (parameters 16, 37,
// 58), the five sine forms.
#pragma once

#include "editor/controls/IQhSelectorMenu.h"

class IQhLfoSignalTypePresetMenu : public IQhSelectorMenu {
 public:
  IQhLfoSignalTypePresetMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style, const ArgbColor& background);
  ~IQhLfoSignalTypePresetMenu() override = default;

  double ValueForItem(int item) const override;
  int ParamIndex() const override;
  int ItemCount() const override;
  std::string ItemText(int item) const override;
  int CurrentChoice() const override;
  int Unit() const { return m_Unit; }

 protected:
  std::string Face() const override;

 private:
  int m_Unit;
};
