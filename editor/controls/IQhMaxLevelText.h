// The info bar's held output peak, "MAXIMUM AUDIO LEVEL: ... dB", red once it passes 0 dB. The
// text is made at paint time, on the user-interface thread, from the peaks the audio thread
// leaves.
#pragma once

#include "platform/iplug/ITextControl.h"

class KromVelto;

class IQhMaxLevelText : public ITextControl {
 public:
  static constexpr ArgbColor kNormalColour{255, 128, 255, 0};
  static constexpr ArgbColor kClippingColour{255, 255, 0, 0};

  IQhMaxLevelText(KromVelto* plugin, const IntRect& rect, const TextStyle& style, const char* text = "");
  ~IQhMaxLevelText() override = default;

  bool Paint(IGraphics* graphics) override;
  // The text and colour for a peak (linear magnitude).
  static void Format(double peak, char* out, std::size_t bytes, ArgbColor* colour);

 private:
  KromVelto* m_Plugin;
};
