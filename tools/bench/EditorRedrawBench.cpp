// Cost of the editor's redraw on the user-interface thread.
//   BM_EditorBusyPagePaint: the synth page with a caption for every parameter (besides whatever
//     the sections placed), every caption changed since the last frame: one redraw of them all.
//   BM_EditorIdleNothingDirty: a redraw when nothing changed; it must draw nothing.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/KromVelto.h"
#include "editor/controls/IQhCaptionControl.h"
#include "platform/iplug/IGraphicsWin.h"

namespace {

constexpr int kCaptionColumns = 16;

// The plug-in's editor with a grid of captions over the synth page, one per parameter.
std::unique_ptr<KromVelto> BusyEditor(std::vector<IControl*>& captions) {
  auto plug = std::make_unique<KromVelto>(nullptr);
  plug->ResetEngine();
  plug->SelectPreset(0);
  IGraphicsWin* g = plug->Graphics();
  for (int p = 0; p < KromVelto::kParameterCount; ++p) {
    if (!plug->GetParam(p)->IsDeclared()) continue;
    const int x = 70 + 68 * (p % kCaptionColumns);
    const int y = 40 + 70 * (p / kCaptionColumns);
    auto* caption = new IQhCaptionControl(plug.get(), IntRect{x, y, x + 60, y + 16}, p, plug->EditorSide().LabelTextStyle,
                                          p % 8, 10.0, 0.0, "Hz");
    plug->EditorSide().SynthPageControls.push_back(g->AddControl(caption));
    captions.push_back(caption);
  }
  g->Redraw();
  return plug;
}

void BM_EditorBusyPagePaint(benchmark::State& state) {
  std::vector<IControl*> captions;
  auto plug = BusyEditor(captions);
  IGraphicsWin* g = plug->Graphics();
  int frame = 0;
  for (auto _ : state) {
    // Every caption's parameter moves, as under automation of all of them.
    ++frame;
    for (IControl* c : captions) c->ValueFromEngine((frame % 100) / 100.0);
    const IntRect area = g->Redraw();
    benchmark::DoNotOptimize(area);
  }
  state.counters["captions"] = static_cast<double>(captions.size());
}
BENCHMARK(BM_EditorBusyPagePaint)->Unit(benchmark::kMicrosecond);

void BM_EditorIdleNothingDirty(benchmark::State& state) {
  std::vector<IControl*> captions;
  auto plug = BusyEditor(captions);
  IGraphicsWin* g = plug->Graphics();
  g->Redraw();
  for (auto _ : state) {
    const IntRect area = g->Redraw();
    if (!area.IsEmpty()) {
      state.SkipWithError("an idle redraw with nothing changed drew something");
      break;
    }
    benchmark::DoNotOptimize(area);
  }
}
BENCHMARK(BM_EditorIdleNothingDirty)->Unit(benchmark::kMicrosecond);

}  // namespace
