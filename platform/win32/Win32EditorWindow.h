// The editor's window on Windows. Not built yet: the editor has no window there, so the host's
// editor-open call answers that none was made, while the editor itself (controls, surface,
// headless drawing) works as on Linux.
#pragma once

#include "platform/iplug/EditorWindow.h"
