#include "editor/controls/IQhHostInfoText.h"

#include <cstdio>

#include "core/KromVelto.h"

IQhHostInfoText::IQhHostInfoText(KromVelto* plugin, const IntRect& rect, const TextStyle& style, const char* text)
    : ITextControl(plugin, rect, style, text), m_Plugin(plugin) {}

void IQhHostInfoText::UpdateText(double sampleRate, double tempo, int blockSize) {
  char text[SharedText::kCapacity];
  std::snprintf(text, sizeof text, "HOST SAMPLE RATE: %7.2f Hz    TEMPO: %7.2f BPM    BLOCKSIZE: %d samples",
                sampleRate, tempo, blockSize);
  SetTextFromPlug(text);
}

bool IQhHostInfoText::Paint(IGraphics* graphics) {
  if (!m_Plugin) return false;
  // The tempo as the last block saw it: asking the host from here would call it off its thread.
  UpdateText(m_Plugin->GetSampleRate(), m_Plugin->LastHostTempo(), m_Plugin->GetBlockSize());
  return ITextControl::Paint(graphics);
}
