/*
 * Rebuilds the caption from the bound parameter at every paint. The control's normalised value is
 * mapped into the parameter's range, formatted by the parameter, and followed by a blank and the
 * unit label when the label flag is set. The text base then stores the result and draws it.
 */
#include "platform/iplug/ICaptionControl.h"

#include <cmath>
#include <cstdio>

#include "platform/iplug/IPlugBase.h"
#include "platform/iplug/SharedText.h"

ICaptionControl::ICaptionControl(IPlugBase* plug, const IntRect& rect, int paramIdx, const TextStyle& style,
                                 bool showLabel)
    : ITextControl(plug, rect, style, "", paramIdx), m_ShowLabel(showLabel) {}

double ICaptionControl::ParamValue() const {
  const PluginParameter* p = m_Plug ? static_cast<const IPlugBase*>(m_Plug)->GetParam(m_ParamIdx) : nullptr;
  // With no plug or no parameter at this index, the normalised value is returned unchanged.
  if (!p) return GetValue();
  // Range and shape are fixed once declared, so they may be read beside a host thread.
  const double shape = p->Shape() > 0.0 ? p->Shape() : 1.0;
  // A shape of zero or less counts as 1 (linear). Example: Min 20, Max 20000, shape 2, value 0.5
  // gives 20 + 0.25 × 19980 = 5015. The result is capped at Max.
  const double v = p->Min() + std::pow(GetValue(), shape) * (p->Max() - p->Min());
  return v > p->Max() ? p->Max() : v;
}

void ICaptionControl::FormatCaption(char* out, std::size_t bytes) const {
  if (!out || bytes == 0) return;
  // Emptied first, so an unbound control paints an empty caption.
  out[0] = '\0';
  const PluginParameter* p = m_Plug ? static_cast<const IPlugBase*>(m_Plug)->GetParam(m_ParamIdx) : nullptr;
  if (!p) return;
  char value[64];
  p->FormatValue(ParamValue(), value, sizeof value);
  if (m_ShowLabel)
    std::snprintf(out, bytes, "%s %s", value, p->UnitLabel());
  else
    std::snprintf(out, bytes, "%s", value);
}

bool ICaptionControl::Paint(IGraphics* graphics) {
  // snprintf cuts the caption to this buffer, sized by SharedText::kCapacity, before it is stored
  // and drawn.
  char text[SharedText::kCapacity];
  FormatCaption(text, sizeof text);
  StoreText(text);
  return DrawText(graphics, text);
}
