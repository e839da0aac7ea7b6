// A text bound to a parameter: its display text, and with the label flag a blank and its unit
// label. The text is formatted on the user-interface thread at every paint from the control's
// own value, so nothing another thread writes is read while it paints.
#pragma once

#include <cstddef>

#include "platform/iplug/ITextControl.h"

class ICaptionControl : public ITextControl {
 public:
  ICaptionControl(IPlugBase* plug, const IntRect& rect, int paramIdx, const TextStyle& style,
                  bool showLabel = true);
  ~ICaptionControl() override = default;

  bool Paint(IGraphics* graphics) override;
  bool ShowsLabel() const { return m_ShowLabel; }
  // The parameter's value in its own range, from the control's normalised value.
  double ParamValue() const;
  // The text the next paint draws.
  void FormatCaption(char* out, std::size_t bytes) const;

 protected:
  bool m_ShowLabel;
};
