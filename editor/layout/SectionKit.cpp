/*
 * Implements SectionKit's factories. Each one builds a control against the plugin, loads its
 * bitmap by resource number and passes it through Add. Add registers the control with the editor
 * and appends the returned index to the caller's page list. The kit keeps only references, so the
 * plugin, its editor and the page vector must outlive it. The Make variants build a control
 * without adding it, so a caller can keep the pointer and add it later at its own place in the
 * drawing order.
 */
#include "editor/layout/SectionKit.h"

#include "core/KromVelto.h"
#include "editor/controls/IQhCaptionControl.h"
#include "editor/controls/IQhModeSwitch.h"
#include "platform/iplug/EmbeddedResources.h"
#include "platform/iplug/IBitmapControl.h"
#include "platform/iplug/ICaptionControl.h"
#include "platform/iplug/IGraphicsWin.h"
#include "platform/iplug/IKnobMultiControl.h"
#include "platform/iplug/ISwitchControl.h"
#include "platform/iplug/ITextControl.h"

SectionKit::SectionKit(KromVelto& plugin, std::vector<int>& page)
    : m_Plugin(plugin), m_Editor(*plugin.Graphics()), m_Page(page) {}

BitmapStrip SectionKit::Bitmap(int resource) const {
  const EmbeddedResource* r = FindEmbeddedResource(resource);
  // A resource with no library entry is loaded with an empty name and one frame.
  return m_Editor.LoadBitmapStrip(resource, r ? r->Name : "", r ? r->Frames : 1);
}

IBitmapControl* SectionKit::Picture(int resource, int x, int y) {
  return Add(new IBitmapControl(&m_Plugin, x, y, -1, Bitmap(resource), BlendMode{}));
}

ITextControl* SectionKit::MakeLabel(const IntRect& rect, const char* text, const TextStyle* style) const {
  // A null style selects the plugin's label style. A given style is copied into the control by
  // value.
  return new ITextControl(&m_Plugin, rect, style ? *style : m_Plugin.EditorSide().LabelTextStyle, text);
}

ITextControl* SectionKit::Label(const IntRect& rect, const char* text, const TextStyle* style) {
  return Add(MakeLabel(rect, text, style));
}

ICaptionControl* SectionKit::Caption(const IntRect& rect, int param) {
  return Add(new ICaptionControl(&m_Plugin, rect, param, m_Plugin.EditorSide().LabelTextStyle, true));
}

IQhCaptionControl* SectionKit::Caption(const IntRect& rect, int param, int format, double scale, const char* unit) {
  return Add(new IQhCaptionControl(&m_Plugin, rect, param, m_Plugin.EditorSide().LabelTextStyle, format, scale, 0.0, unit));
}

IKnobMultiControl* SectionKit::Knob(int param, int resource, int x, int y) {
  return Add(new IKnobMultiControl(&m_Plugin, x, y, param, Bitmap(resource), IKnobMultiControl::kDefaultGearing));
}

ISwitchControl* SectionKit::Switch(int param, int resource, int x, int y) {
  return Add(new ISwitchControl(&m_Plugin, x, y, param, Bitmap(resource), BlendMode{}));
}

IQhModeSwitch* SectionKit::MakeStepper(int resource, int x, int y, int param, int positions, bool wrap,
                                       bool next) const {
  // The stepper is handed the address of the current program's slot for this parameter, located
  // through SlotForIndex.
  const double* slot = &m_Plugin.CurrentValues().slots[ProgramValues::SlotForIndex(param)];
  // The next flag is passed on as 1 or 0.
  auto* stepper = new IQhModeSwitch(&m_Plugin, x, y, Bitmap(resource), param, positions, slot, wrap, next ? 1 : 0);
  stepper->SetTooltip("");
  return stepper;
}

IQhModeSwitch* SectionKit::Stepper(int resource, int x, int y, int param, int positions, bool wrap, bool next) {
  return Add(MakeStepper(resource, x, y, param, positions, wrap, next));
}
