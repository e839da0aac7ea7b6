// A plug-in with its editor, for the editor controls' tests: the controls under test are placed
// by the test itself (a small page of its own on top of the frame), pressed, dragged and
// released through the editor's mouse dispatch, and the blocks run as a host runs them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "platform/iplug/IGraphicsWin.h"

namespace P = ParameterIndex;

namespace controls_test {

class ControlRig : public ::testing::Test {
 protected:
  void SetUp() override {
    plug = std::make_unique<KromVelto>(nullptr);
    g = plug->Graphics();
    ASSERT_NE(g, nullptr);
    plug->ResetEngine();
    // Every parameter applied, as when a host opens the plug-in.
    plug->SelectPreset(0);
  }

  // Adds a control on top of everything, filed in a page as a builder files it.
  template <typename Control>
  Control* Place(Control* control, int page = KromVeltoEditorSide::kSynthPage) {
    std::vector<int>* lists[] = {&plug->EditorSide().SynthPageControls, &plug->EditorSide().ScopePageControls, &plug->EditorSide().AboutPageControls};
    lists[page]->push_back(g->AddControl(control));
    control->SetHidden(page != plug->EditorSide().CurrentPage.load());
    return control;
  }
  BitmapStrip Bitmap(int resource, int frames) { return g->LoadBitmapStrip(resource, "", frames); }

  static MouseState Left() {
    MouseState m;
    m.Left = true;
    return m;
  }
  static MouseState Right() {
    MouseState m;
    m.Right = true;
    return m;
  }
  void Press(int x, int y, const MouseState& mouse = Left()) { g->OnMouseDown(x, y, mouse); }
  void Release(int x, int y) { g->OnMouseUp(x, y, MouseState{}); }
  void Click(const IControl* c, const MouseState& mouse = Left()) {
    const IntRect r = c->GetRect();
    Press(r.Left + 2, r.Top + 2, mouse);
    Release(r.Left + 2, r.Top + 2);
  }
  void Drag(int x, int y) { g->OnMouseDrag(x, y, Left()); }

  // frames of audio through the plug-in; answers the loudest sample.
  double Render(int frames) {
    std::vector<double> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
    double* out[] = {left.data(), right.data()};
    auto lock = plug->Lock();
    plug->ProcessBlock(nullptr, out, frames);
    double peak = 0.0;
    for (int i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(left[static_cast<std::size_t>(i)]),
                                                      std::fabs(right[static_cast<std::size_t>(i)])});
    return peak;
  }
  // A note at full volume, sounding from the next block.
  void PlayLoudNote() {
    plug->SetParamFromHost(P::kOutputVolume, 1.0);
    MidiMessage on{0, 0x90, 48, 127};
    plug->ReceiveMidiMessage(&on);
  }
  // The value as the host reads it.
  double HostValue(int param) const { return plug->GetParam(param)->GetNormalized(); }
  double Slot(int param) const { return plug->CurrentValues()[ProgramValues::SlotForIndex(param)]; }
  uint32_t Pixel(int x, int y) { return g->Surface().GetPixel(x, y); }
  // Pixels of a rectangle that differ from the same rectangle of before.
  int Changed(const std::vector<uint32_t>& before, const IntRect& r) {
    int n = 0;
    std::size_t i = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += before[i++] != Pixel(x, y);
    return n;
  }
  std::vector<uint32_t> Grab(const IntRect& r) {
    std::vector<uint32_t> p;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) p.push_back(Pixel(x, y));
    return p;
  }

  std::unique_ptr<KromVelto> plug;
  IGraphicsWin* g = nullptr;
};

}  // namespace controls_test
