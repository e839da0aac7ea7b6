// Two curves drawn over each other, one bright in front and one dim behind, with a per-column
// edit buffer that the left mouse button draws into and a right-button menu of curve
// operations and CSV import and export. The distortion section makes two: the curve editor
// (linked to the preview, which every stroke redraws) and the signal preview.
//
// The edit buffer holds the negated curve: -1 at the top of the view, +1 at the bottom. Its
// writers are the mouse (user-interface thread) and the refresh from the distortion (a block or
// a state load, any thread): both hold the plug-in lock while they write it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/iplug/HeapString.h"
#include "platform/iplug/IControl.h"

class KromVelto;

class IQhCurve2 : public IControl {
 public:
  // Menu positions (the separator counts).
  enum MenuItem : int {
    kMenuRestore = 0,
    kMenuSmooth = 1,
    kMenuAddNoise = 2,
    kMenuSmoothZeroCrossing = 3,
    kMenuResetLinear = 4,
    kMenuImportCsv = 6,
    kMenuExportCsv = 7,
  };

  IQhCurve2(KromVelto* plugin, const IntRect& rect, const double* curveA, const double* curveB, int count);
  ~IQhCurve2() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  void MouseDragged(int x, int y, int dx, int dy, MouseState* mouse) override;
  bool Paint(IGraphics* graphics) override;

  // The view whose redraw every edit here also asks for.
  void SetLinkedView(IControl* view) { m_LinkedView = view; }
  IControl* LinkedView() const { return m_LinkedView; }
  // 0: curve A bright in front of a dim curve B; 1: the other way round.
  void SetFrontSelector(int front) { m_Front.store(front, std::memory_order_relaxed); }
  int FrontSelector() const { return m_Front.load(std::memory_order_relaxed); }

  std::vector<double>& EditBuffer() { return m_Buffer; }
  const std::vector<double>& EditBuffer() const { return m_Buffer; }
  bool IsEdited() const { return m_Edited.load(std::memory_order_acquire); }
  // Answers the edited flag and clears it, so a stroke is applied exactly once.
  bool TakeEdited() { return m_Edited.exchange(false, std::memory_order_acq_rel); }
  // The folder the file dialogs start in.
  const HeapString& Directory() const { return m_Directory; }

  // The menu's actions, also reached by a choice from the popup.
  void MenuChosen(int position);

 private:
  // Buffer value of a pointer row: -1 at the top edge, +1 at the bottom edge, unlimited.
  double ValueAt(int y) const;
  void MarkEdited();
  // The file dialog for a ".csv" name (action 0 open, 1 save); chosen hears a path the user
  // picked, nothing when they cancelled.
  void AskForCsv(int action, const std::function<void(const std::string& path)>& chosen);
  void ImportCsv();
  void ExportCsv();

  KromVelto* m_Plugin;
  double m_Width;
  double m_Scale;
  double m_Centre;
  const double* m_CurveA;
  const double* m_CurveB;
  std::atomic<int> m_Front{0};
  int m_Count;
  std::vector<double> m_Buffer;
  std::atomic<bool> m_Edited{false};
  HeapString m_Directory;
  IControl* m_LinkedView = nullptr;
};
