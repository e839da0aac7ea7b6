// The host's sample rate, tempo and block size.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/ITextControl.h"

class KromVelto;

class IQhHostInfoText : public ITextControl {
 public:
  IQhHostInfoText(KromVelto* plugin, const IntRect& rect, const TextStyle& style);
  ~IQhHostInfoText() override = default;

  void UpdateText(double sampleRateHz, double tempoBpm, int blockSize);

 private:
  KromVelto* m_Plugin;
};
