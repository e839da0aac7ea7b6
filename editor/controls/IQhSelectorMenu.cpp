/*
 * A Choices table supplies the parameter, item count, item names, an optional engine-choice
 * function and a face function. Paint and the popup both read the current choice when they run.
 * The popup writes ValueForItem(item) through SetParamFromEditor. Paint copies the cut face into
 * m_Face, which FaceText returns.
 */
#include "editor/controls/IQhSelectorMenu.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "core/KromVelto.h"
#include "platform/iplug/ContextMenu.h"
#include "platform/iplug/IGraphics.h"

IQhSelectorMenu::IQhSelectorMenu(KromVelto* plugin, int unit, const Choices& choices, const IntRect& rect,
                                 const TextStyle* style, const ArgbColor& background)
    : IControl(plugin, rect, -1, BlendMode{kBlendSourceOver, 1.0f}), m_Plugin(plugin), m_Unit(unit),
      m_Background(background), m_Choices(choices) {
  if (style) {
    m_TextStyle = *style;
  } else {
    m_TextStyle = TextStyle{};
    m_TextStyle.Font = "Arial";
    m_TextStyle.Size = kDefaultTextSize;
    m_TextStyle.Color = ArgbColor{255, 0, 0, 0};
  }
}

double IQhSelectorMenu::ParamValue() const {
  // A parameter with no slot, or a missing plug-in, reads as 0.0.
  const int slot = ProgramValues::SlotForIndex(m_Choices.paramIndex);
  return m_Plugin && slot != ProgramSlot::kNone ? m_Plugin->CurrentValues().Load(slot) : 0.0;
}

double IQhSelectorMenu::ValueForItem(int item) const {
  // Item i of n maps to i / (n - 1): with 5 items, item 2 writes 0.5.
  return item / static_cast<double>(m_Choices.itemCount - 1);
}

int IQhSelectorMenu::CurrentChoice() const {
  if (m_Choices.engineChoice) return m_Plugin ? m_Choices.engineChoice(*m_Plugin) : -1;
  // The reverse of ValueForItem: 0.5 with 5 items gives floor(0.5 * 4 + 0.5) = 2.
  return static_cast<int>(std::floor(ParamValue() * (m_Choices.itemCount - 1) + 0.5));
}

std::string IQhSelectorMenu::CurrentFace() const {
  std::string face = m_Plugin ? m_Choices.face(CurrentChoice(), ParamValue()) : std::string();
  // Faces longer than kFaceCharacters (32) are cut so they fit m_Face with its terminator.
  if (face.size() > static_cast<std::size_t>(kFaceCharacters)) face.resize(kFaceCharacters);
  return face;
}

void IQhSelectorMenu::MousePressed(int, int, MouseState*) {
  IGraphics* g = GetGUI();
  if (g && m_Plugin) {
    // Built anew on every press, so it always lists and ticks what the engine holds now.
    auto menu = std::make_unique<ContextMenu>(2);
    const int current = CurrentChoice();
    for (int i = 0; i < ItemCount(); ++i) menu->AddItem(ItemText(i).c_str(), i == current);
    KromVelto* plugin = m_Plugin;
    const int param = ParamIndex();
    // The callback copies the plug-in and parameter index, but still uses this for ValueForItem
    // and MarkChanged.
    g->ShowContextMenu(std::move(menu), m_Rect, [this, plugin, param](int item) {
      plugin->SetParamFromEditor(param, ValueForItem(item));
      MarkChanged(false);
    });
  }
  MarkChanged(true);
}

bool IQhSelectorMenu::Paint(IGraphics* graphics) {
  if (!graphics || !m_Plugin) return false;
  const std::string face = CurrentFace();
  // Copies the terminator too. The cut in CurrentFace keeps this within m_Face's 33 bytes.
  std::memcpy(m_Face, face.c_str(), face.size() + 1);
  graphics->PaintFilledRect(m_Background, m_Rect);
  // An empty face paints only the background box.
  if (m_Face[0]) graphics->PaintText(m_TextStyle, m_Face, m_Rect);
  return true;
}
