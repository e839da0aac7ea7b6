/*
 * Lets the user draw into a per-column edit buffer and paints two plug-in curves over each other.
 * Presses and drags write the buffer under the plug-in lock and raise the edited flag. A later
 * paint, when the plug-in is inactive, takes that flag and applies the buffer to the distortion.
 * The right button opens a menu of curve operations and CSV dialogs, which answer through
 * callbacks.
 */
#include "editor/controls/IQhCurve2.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "base/SharedValue.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhCurve.h"
#include "platform/iplug/ContextMenu.h"
#include "platform/iplug/IGraphics.h"

namespace {

constexpr double kPi = 3.14159;

// Accepts ".csv" or ".CSV" anywhere in the name, so "a.csv.bak" passes and a mixed-case ".Csv"
// does not.
bool IsCsvName(const char* path) {
  const std::string name = path ? path : "";
  return name.find(".csv") != std::string::npos || name.find(".CSV") != std::string::npos;
}

}  // namespace

IQhCurve2::IQhCurve2(KromVelto* plugin, const IntRect& rect, const double* curveA, const double* curveB, int count)
    : IControl(plugin, rect),
      m_Plugin(plugin),
      m_Width(rect.Width()),
      m_Scale(rect.Height() / 2),
      m_Centre(rect.Height() / 2),
      m_CurveA(curveA),
      m_CurveB(curveB),
      m_Count(count) {
  // The buffer starts as a falling ramp 1 - 2i/width. For width 200, column 0 holds 1, column 100
  // holds 0 and column 199 holds -0.99.
  const int columns = rect.Width() > 0 ? rect.Width() : 0;
  m_Buffer.resize(static_cast<std::size_t>(columns));
  for (int i = 0; i < columns; ++i) m_Buffer[static_cast<std::size_t>(i)] = 1.0 - 2.0 * i / m_Width;
}

// Maps the row linearly: with height 100, y = Top + 25 gives 2 * (0.25 - 0.5) = -0.5. Rows outside
// the rectangle go past -1 or +1, and zero height gives 0.
double IQhCurve2::ValueAt(int y) const {
  const double height = m_Rect.Height();
  return height > 0 ? 2.0 * ((y - m_Rect.Top) / height - 0.5) : 0.0;
}

// Redraws this control and the linked view, if any, whether or not the buffer changed.
void IQhCurve2::MarkEdited() {
  MarkChanged(true);
  if (m_LinkedView) m_LinkedView->MarkChanged(true);
}

void IQhCurve2::MousePressed(int x, int y, MouseState* mouse) {
  if (mouse && mouse->Right) {
    IGraphics* g = GetGUI();
    if (!g) return;
    auto menu = std::make_unique<ContextMenu>();
    menu->AddItem("Restore Curve");
    menu->AddItem("Smooth Curve");
    menu->AddItem("Add Noise");
    menu->AddItem("Smooth Zero-Crossing");
    menu->AddItem("Reset (Restore Linear)");
    menu->AddSeparator();
    menu->AddItem("Import Curve from CSV");
    menu->AddItem("Export Curve to CSV");
    g->ShowContextMenu(std::move(menu), m_Rect, [this](int position) { MenuChosen(position); });
    return;
  }
  SetFrontSelector(0);
  const int c = x - m_Rect.Left;
  bool changed = false;
  if (mouse && mouse->Left && c >= 0 && c < static_cast<int>(m_Buffer.size()) && m_Plugin) {
    const double v = ValueAt(y);
    // The lock lasts only for the write; the flag store and the redraw follow after it is
    // released.
    auto lock = m_Plugin->Lock();
    changed = m_Buffer[static_cast<std::size_t>(c)] != v;
    m_Buffer[static_cast<std::size_t>(c)] = v;
  }
  // Only a stroke that changed the buffer rebuilds the curve.
  if (changed) m_Edited.store(true, std::memory_order_release);
  MarkEdited();
}

void IQhCurve2::MouseDragged(int x, int y, int dx, int, MouseState* mouse) {
  const int size = static_cast<int>(m_Buffer.size());
  const int c = x - m_Rect.Left;
  bool changed = false;
  if (c >= 0 && c < size && mouse && mouse->Left && m_Plugin) {
    const double v = ValueAt(y);
    auto lock = m_Plugin->Lock();
    const auto set = [&](int column, double value) {
      double& entry = m_Buffer[static_cast<std::size_t>(column)];
      changed = changed || entry != value;
      entry = value;
    };
    set(c, v);
    // Neighbours blend 30% old with 70% new: an old 0 and v = 1 give 0.7.
    if (c > 0) set(c - 1, 0.3 * m_Buffer[static_cast<std::size_t>(c - 1)] + 0.7 * v);
    if (c + 1 < size) set(c + 1, 0.3 * m_Buffer[static_cast<std::size_t>(c + 1)] + 0.7 * v);
    // A fast stroke fills the columns it jumped over, ahead of the pointer.
    if (dx > 1)
      for (int k = 1; k <= dx && c + k < size; ++k) set(c + k, v);
    // The backward fill stops short of column 0. The forward fill above overwrites the blended
    // right neighbour with v.
    if (dx < -1)
      for (int k = -1; k >= dx && c + k > 0; --k) set(c + k, v);
  }
  if (changed) m_Edited.store(true, std::memory_order_release);
  MarkEdited();
}

// Position 5, the separator, falls to the default and does nothing.
void IQhCurve2::MenuChosen(int position) {
  if (!m_Plugin) return;
  switch (position) {
    case kMenuRestore: m_Plugin->RequestCurveOperation(0); break;
    case kMenuSmooth: m_Plugin->RequestCurveOperation(1); break;
    case kMenuAddNoise: m_Plugin->RequestCurveOperation(4); break;
    case kMenuSmoothZeroCrossing: m_Plugin->RequestCurveOperation(9); break;
    case kMenuResetLinear: m_Plugin->RequestCurveOperation(14); break;
    case kMenuImportCsv: ImportCsv(); break;
    case kMenuExportCsv: ExportCsv(); break;
    default: break;
  }
}

// The picked file's folder becomes the next starting folder; a file at the root keeps "/" rather
// than an empty string.
void IQhCurve2::AskForCsv(int action, const std::function<void(const std::string& path)>& chosen) {
  IGraphics* g = GetGUI();
  if (!g) return;
  // The answer comes later; the editor and the host carry on meanwhile.
  g->AskForFile(action, m_Directory.Get(), "csv", [this, chosen](const std::string& path) {
    if (path.empty()) return;
    const std::size_t separator = path.find_last_of('/');
    if (separator != std::string::npos) m_Directory.Set(path.substr(0, separator == 0 ? 1 : separator).c_str());
    chosen(path);
  });
}

// The curve editor is refreshed only when the import reports success.
void IQhCurve2::ImportCsv() {
  AskForCsv(0, [this](const std::string& path) {
    if (!IsCsvName(path.c_str())) return;
    // The file is read outside the lock; installing the curve takes it.
    if (m_Plugin->ImportCurveCsv(path)) m_Plugin->RefreshCurveEditorFromDistortion();
  });
}

void IQhCurve2::ExportCsv() {
  AskForCsv(1, [this](const std::string& path) { m_Plugin->ExportCurveCsv(path); });
}

bool IQhCurve2::Paint(IGraphics* graphics) {
  if (!graphics) return false;
  // The flag is taken only while the plug-in is inactive, so a stroke made during playback stays
  // pending until a paint finds it inactive.
  if (m_Plugin && !m_Plugin->IsActive() && TakeEdited()) {
    auto lock = m_Plugin->Lock();
    m_Plugin->ApplyCurveEditorToDistortion();
  }
  const int n = m_Count;
  // The fraction of the previous point: darkest at both ends, brightest in the middle.
  const auto fraction = [n](int i) { return i >= 1 && n > 0 ? (i - 1) / static_cast<double>(n) : 0.0; };
  // With n = 100, i = 51 gives fraction 0.5, so bright is near 255 and dim near 78; i = 0 and i =
  // 1 give 92 and 0.
  const auto bright = [&](int i) { return 92 + static_cast<int>(163.0 * std::sin(kPi * fraction(i))); };
  const auto dim = [&](int i) { return static_cast<int>(78.0 * std::sin(kPi * fraction(i))); };
  const bool aInFront = FrontSelector() == 0;
  // The dim curve is drawn first so the bright one lies over it.
  IQhCurve::DrawCurve(*graphics, m_Rect, aInFront ? m_CurveB : m_CurveA, n, m_Scale, m_Centre, dim);
  IQhCurve::DrawCurve(*graphics, m_Rect, aInFront ? m_CurveA : m_CurveB, n, m_Scale, m_Centre, bright);
  return true;
}
