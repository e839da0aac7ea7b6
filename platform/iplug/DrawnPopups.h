// The editor's own popups, drawn into its surface by shared code so that every window layer
// shows the same: menus (PopupMenuView), entry fields (TextEntryField) and the tool-tip box.
// While a menu or an entry field is open it takes the mouse and the keys. Web pages go to the
// desktop's opener; tests replace the opener and drive menus and fields through the seam below,
// without timing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/iplug/EditorPopups.h"
#include "platform/iplug/KeyStroke.h"
#include "platform/iplug/MouseState.h"
#include "platform/iplug/PopupMenuView.h"
#include "platform/iplug/TextEntryField.h"

class DrawnPopups : public EditorPopups {
 public:
  static constexpr int kTooltipPadding = 4;     // pixels around the text
  static constexpr int kTooltipOffsetX = 12;    // pixels right of the pointer
  static constexpr int kTooltipOffsetY = 18;    // pixels below the pointer
  static constexpr std::size_t kTooltipBytes = 256;

  using WebOpener = std::function<bool(const char* address)>;

  // window: the editor's whole area, which menus stay inside.
  explicit DrawnPopups(const IntRect& window);
  ~DrawnPopups() override = default;

  void ShowContextMenu(std::unique_ptr<ContextMenu> menu, const IntRect& rect, MenuChoice chosen) override;
  void ShowTextEntry(IControl* control, const TextStyle& style, const IntRect& rect, const char* initialText,
                     int maxLength) override;
  bool OpenWebPage(const char* address) override;
  void CancelAll() override;
  // The desktop's opener by default.
  void SetWebOpener(WebOpener opener) { m_WebOpener = std::move(opener); }

  // ---- From the editor. Each input answers whether the popups took it.
  bool TakesInput() const { return m_Menu.IsOpen() || m_Entry.IsOpen(); }
  bool MouseDown(int x, int y, const MouseState& mouse);
  bool MouseMoved(int x, int y);
  bool KeyDown(const KeyStroke& key);
  void ShowTooltip(const char* text, int pointerX, int pointerY);
  void HideTooltip();
  // Draws what is open over the controls.
  void Paint(LiceBitmap& surface, const IntRect& clip);
  // The area that changed since the last call.
  IntRect TakeDirtyArea();

  // ---- Seen by tests.
  const PopupMenuView& Menu() const { return m_Menu; }
  const ContextMenu* OpenMenu() const { return m_Menu.Menu(); }
  // Chooses an item of the open menu as a click on it would; false when none is open.
  bool ChooseItem(int position);
  const TextEntryField& Entry() const { return m_Entry; }
  // Types into the open entry field as the keyboard would.
  bool TypeText(const char* utf8);
  bool PressKey(EditorKey key);
  const char* TooltipText() const { return m_TooltipShown ? m_Tooltip.c_str() : nullptr; }
  IntRect TooltipArea() const { return m_TooltipShown ? m_TooltipArea : IntRect{}; }

 private:
  void Dirty(const IntRect& area) { m_Dirty = m_Dirty.Union(area); }

  IntRect m_Window;
  PopupMenuView m_Menu;
  TextEntryField m_Entry;
  WebOpener m_WebOpener;
  std::string m_Tooltip;
  IntRect m_TooltipArea;
  bool m_TooltipShown = false;
  IntRect m_Dirty;
};
