// The info bar's host text: sample rate, tempo and block size, rewritten at every paint from the
// values the host last gave.
#pragma once

#include "platform/iplug/ITextControl.h"

class KromVelto;

class IQhHostInfoText : public ITextControl {
 public:
  IQhHostInfoText(KromVelto* plugin, const IntRect& rect, const TextStyle& style, const char* text = "");
  ~IQhHostInfoText() override = default;

  bool Paint(IGraphics* graphics) override;
  // Rewrites the text (and asks for a redraw) only when it changes.
  void UpdateText(double sampleRate, double tempo, int blockSize);

 private:
  KromVelto* m_Plugin;
};
