// What every section builder does for every control: make it with the arguments its kind always
// has, add it to the editor and file its index in the section's page list. Bitmaps are loaded
// by resource number, with the frame count and file name the library carries for it.
#pragma once

#include <vector>

#include "platform/iplug/BitmapStrip.h"
#include "platform/iplug/IGraphics.h"

class ICaptionControl;
class IBitmapControl;
class IKnobMultiControl;
class ISwitchControl;
class ITextControl;
class IQhCaptionControl;
class IQhModeSwitch;
class KromVelto;
struct TextStyle;

class SectionKit {
 public:
  SectionKit(KromVelto& plugin, std::vector<int>& page);

  KromVelto& Plugin() const { return m_Plugin; }
  IGraphics& Editor() const { return m_Editor; }

  // The strip of a resource; invalid when the library does not carry it.
  BitmapStrip Bitmap(int resource) const;

  // Adds a control made elsewhere, in drawing order.
  template <class Control>
  Control* Add(Control* control) {
    m_Page.push_back(m_Editor.AddControl(control));
    return control;
  }

  // A picture: no parameter, drawn over what lies beneath.
  IBitmapControl* Picture(int resource, int x, int y);
  // A text in the label style unless another is given; no parameter.
  ITextControl* Label(const IntRect& rect, const char* text, const TextStyle* style = nullptr);
  ITextControl* MakeLabel(const IntRect& rect, const char* text, const TextStyle* style = nullptr) const;
  // The parameter's display text followed by its unit label.
  ICaptionControl* Caption(const IntRect& rect, int param);
  IQhCaptionControl* Caption(const IntRect& rect, int param, int format, double scale = 1.0, const char* unit = "");
  // Dragged vertically with gearing 4.
  IKnobMultiControl* Knob(int param, int resource, int x, int y);
  // Each click steps it to its next frame.
  ISwitchControl* Switch(int param, int resource, int x, int y);
  // Steps a parameter that no control is bound to, reading it from its program slot; its
  // tool-tip starts empty.
  IQhModeSwitch* MakeStepper(int resource, int x, int y, int param, int positions, bool wrap, bool next) const;
  IQhModeSwitch* Stepper(int resource, int x, int y, int param, int positions, bool wrap, bool next);

 private:
  KromVelto& m_Plugin;
  IGraphics& m_Editor;
  std::vector<int>& m_Page;
};
