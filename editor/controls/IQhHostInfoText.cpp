#include "editor/controls/IQhHostInfoText.h"

#include <cstdio>

#include "core/KromVelto.h"

IQhHostInfoText::IQhHostInfoText(KromVelto* plugin, const IntRect& rect, const TextStyle& style)
    : ITextControl(plugin, rect, style, ""), m_Plugin(plugin) {}

void IQhHostInfoText::UpdateText(double sampleRateHz, double tempoBpm, int blockSize) {
  char text[160];
  std::snprintf(text, sizeof text, "HOST SAMPLE RATE: %7.2f Hz    TEMPO: %7.2f BPM    BLOCKSIZE: %d samples",
                sampleRateHz, tempoBpm, blockSize);
  SetTextFromPlug(text);
}
