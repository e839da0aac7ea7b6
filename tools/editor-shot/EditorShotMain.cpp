// Draws the editor without a window, as a host that opened the plug-in shows it, and writes one
// PNG per page, switching pages with a click on each page button as a user would.
//   kv_editor_shot [--out DIR]   (writes DIR/editor-synth.png, editor-scope.png, editor-about.png)
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/KromVelto.h"
#include "editor/controls/IQhTabButton.h"
#include "platform/draw/PngCodec.h"
#include "platform/iplug/IGraphicsWin.h"

int main(int argc, char** argv) {
  std::string out = ".";
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];

  auto plugin = std::make_unique<KromVelto>(nullptr);
  // Every parameter applied, as a host's open does, so the captions show what a user sees.
  for (int i = 0; i < KromVelto::kParameterCount; ++i) plugin->HandleParamChange(i);
  IGraphicsWin* editor = plugin->Graphics();
  if (!editor) {
    std::fprintf(stderr, "the plug-in made no editor\n");
    return 1;
  }
  struct Page {
    const char* name;
    IQhTabButton* button;
  };
  const Page pages[] = {{"synth", plugin->EditorSide().SynthTabButton}, {"scope", plugin->EditorSide().ScopeTabButton},
                        {"about", plugin->EditorSide().AboutTabButton}};
  int failures = 0;
  for (const Page& page : pages) {
    const IntRect r = page.button->GetRect();
    MouseState left;
    left.Left = true;
    editor->OnMouseDown((r.Left + r.Right) / 2, r.Top + 15, left);
    editor->OnMouseUp((r.Left + r.Right) / 2, r.Top + 15, MouseState{});
    editor->Redraw();
    const std::string path = out + "/editor-" + page.name + ".png";
    if (PngCodec::EncodeFile(editor->Surface(), path)) {
      std::printf("%s\n", path.c_str());
    } else {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
