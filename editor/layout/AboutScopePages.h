// The about page (maker's logo, team text, plug-in standard logo, edition notice, two link
// buttons, two level eyes) and the scope page (the six-trace oscilloscope with its frame,
// freeze, zoom, trace and draw-mode buttons). No control on them is bound to a parameter.
#pragma once

namespace AboutScopePages {
constexpr int kPageCentreX = 610;
constexpr int kMakerLogo = 2001;       // 740 x 450
constexpr int kTeamText = 2003;        // 300 x 51
constexpr int kStandardLogo = 2005;    // 125 x 77
constexpr int kWebIcon = 2010;         // 100 x 100
constexpr int kSocialIcon = 2011;      // 100 x 100
constexpr int kEditionNotice = 2002;   // 834 x 149
constexpr int kZoomOut = 1212;
constexpr int kZoomIn = 1213;
constexpr int kZoomDisplay = 2009;     // 110 x 30
constexpr int kFreezeButton = 1314;    // 84 x 35
constexpr int kScopeFrame = 2008;      // 1020 x 360
constexpr int kDrawModeButton = 1321;  // 3 frames, 64 x 25
constexpr int kTraceButtons[6] = {1315, 1316, 1317, 1318, 1319, 1320};
constexpr int kScopeWidth = 980;       // one column per ring point
constexpr int kScopeTop = 110;
constexpr int kScopeBottom = 430;

// The maker's pages: full address first, the address without its scheme if that fails.
constexpr const char* kWebAddress = "https://quarnholt.test/";
constexpr const char* kWebAddressShort = "quarnholt.test";
constexpr const char* kSocialAddress = "https://social.quarnholt.test/";
constexpr const char* kSocialAddressShort = "social.quarnholt.test";
}  // namespace AboutScopePages
