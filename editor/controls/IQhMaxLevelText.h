// The held output peak in decibels.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/ITextControl.h"

class KromVelto;

class IQhMaxLevelText : public ITextControl {
 public:
  IQhMaxLevelText(KromVelto* plugin, const IntRect& rect, const TextStyle& style, const char* text);
  ~IQhMaxLevelText() override = default;


 private:
  KromVelto* m_Plugin;
};
