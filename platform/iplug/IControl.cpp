/*
 * Implements the control base. The default input handlers do nothing, and values are clamped to
 * 0..1 and stored atomically. Every change raises the redraw flag, which the editor later takes.
 * Only MarkChanged with pushToPlug forwards a bound value to the plug-in. Auxiliary parameter
 * entries are allocated by AddAuxParam and owned by the control until its destructor.
 */
#include "platform/iplug/IControl.h"

#include <cmath>

#include "platform/iplug/IGraphics.h"
#include "platform/iplug/IPlugBase.h"

namespace {
// NaN would pass through here unchanged, since both comparisons are false; that is why every
// caller tests for NaN first.
double ClampUnit(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
}  // namespace

IControl::IControl(IPlugBase* plug, const IntRect& rect, int paramIdx, const BlendMode& blend)
    : m_Plug(plug), m_Rect(rect), m_TargetRect(rect), m_ParamIdx(paramIdx), m_Blend(blend) {}

// Frees each entry that AddAuxParam allocated.
IControl::~IControl() {
  for (AuxParam* aux : m_AuxParams) delete aux;
}

void IControl::MousePressed(int, int, MouseState*) {}
void IControl::MouseReleased(int, int, MouseState*) {}
void IControl::MouseDragged(int, int, int, int, MouseState*) {}
void IControl::MouseDoubleClicked(int x, int y, MouseState* mouse) { MousePressed(x, y, mouse); }
void IControl::MouseOver(int, int, MouseState*) {}
void IControl::MouseOut() {}
void IControl::WheelTurned(int, int, MouseState*, int) {}
void IControl::TextEntered(const char*) {}
bool IControl::Paint(IGraphics*) { return true; }

void IControl::SetValue(double normalised) {
  if (std::isnan(normalised)) return;
  // Relaxed order is enough for the lone number; readers are ordered by the release store of the
  // redraw flag in MarkChanged.
  m_Value.store(ClampUnit(normalised), std::memory_order_relaxed);
}

void IControl::ValueFromEngine(double normalised) {
  SetValue(normalised);
  // Redraws only, so a value that came from the engine is not sent back to it as an editor edit.
  MarkChanged(false);
}

void IControl::AuxValueFromEngine(int auxIndex, double normalised) {
  // An index outside 0..NAuxParams()-1, or a NaN value, is dropped without a redraw.
  if (auxIndex < 0 || auxIndex >= NAuxParams() || std::isnan(normalised)) return;
  m_AuxParams[static_cast<std::size_t>(auxIndex)]->Value.store(ClampUnit(normalised), std::memory_order_relaxed);
  MarkChanged(false);
}

void IControl::MarkChanged(bool pushToPlug) {
  m_Dirty.store(true, std::memory_order_release);
  // Sends the clamped stored value. A control with no parameter (index -1) or no plug only
  // redraws.
  if (pushToPlug && m_ParamIdx >= 0 && m_Plug) m_Plug->SetParamFromEditor(m_ParamIdx, GetValue());
}

void IControl::SetHidden(bool hidden) {
  // exchange returns the old flag, so repeating the same state causes no redraw.
  if (m_Hidden.exchange(hidden, std::memory_order_relaxed) != hidden) MarkChanged(false);
}

void IControl::SetGrayed(bool grayed) {
  if (m_Grayed.exchange(grayed, std::memory_order_relaxed) != grayed) MarkChanged(false);
}

void IControl::AddAuxParam(int paramIdx) {
  AuxParam* aux = new AuxParam;
  aux->ParamIdx = paramIdx;
  m_AuxParams.push_back(aux);
}

int IControl::AuxParamIdx(int auxIndex) const {
  // Answers -1 for an index out of range, the same value that marks an unbound control.
  return auxIndex >= 0 && auxIndex < NAuxParams() ? m_AuxParams[static_cast<std::size_t>(auxIndex)]->ParamIdx : -1;
}

double IControl::AuxValue(int auxIndex) const {
  return auxIndex >= 0 && auxIndex < NAuxParams()
             ? m_AuxParams[static_cast<std::size_t>(auxIndex)]->Value.load(std::memory_order_relaxed)
             : 0.0;
}

BlendMode IControl::PaintBlend() const {
  BlendMode blend = m_Blend;
  // While greyed, a weight of 1.0 becomes 0.25.
  if (IsGrayed()) blend.Weight = static_cast<float>(blend.Weight * kGreyedWeight);
  return blend;
}
