#include "platform/win32/Win32EditorWindow.h"

std::unique_ptr<EditorWindow> CreateEditorWindow(IGraphics&, void*) { return nullptr; }

// The Windows desktop's opener comes with the Windows window layer.
bool OpenWebPageOnDesktop(const char*) { return false; }
