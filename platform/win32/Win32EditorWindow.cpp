#include "platform/win32/Win32EditorWindow.h"

std::unique_ptr<EditorWindow> CreateEditorWindow(IGraphics&, void*) { return nullptr; }
