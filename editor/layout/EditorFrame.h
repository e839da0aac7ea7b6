// The editor's frame: its size and redraw rate, and the resources of the background, the
// controls background, the design-tool banner, the page buttons and the 64-bit badge.
#pragma once

namespace EditorFrame {
constexpr int kWidth = 1220;   // pixels
constexpr int kHeight = 835;   // pixels
constexpr int kFramesPerSecond = 25;

constexpr int kBackground = 111;
constexpr int kControlsBackground = 112;
constexpr int kDesignToolBanner = 1405;
constexpr int kSynthTab = 1326;
constexpr int kScopeTab = 1325;
constexpr int kAboutTab = 1324;
constexpr int kBadge64 = 2004;

constexpr const char* kBackgroundFile = "resources/img/quarnholt/KromVelto_GUI_background_FREE.png";
constexpr const char* kControlsBackgroundFile = "resources/img/quarnholt/Controls_Background_FREE.png";
constexpr const char* kDesignToolBannerFile = "resources/img/quarnholt/bass_kick_design_tool_FREE.png";
constexpr const char* kSynthTabFile = "resources/img/quarnholt/buttons/tab_synth_85x50.png";
constexpr const char* kScopeTabFile = "resources/img/quarnholt/buttons/tab_scope_85x50.png";
constexpr const char* kAboutTabFile = "resources/img/quarnholt/buttons/tab_about_85x50.png";
constexpr const char* kBadge64File = "resources/img/quarnholt/x64.png";
}  // namespace EditorFrame
