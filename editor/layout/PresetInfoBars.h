// The preset bar across the lower middle (preset name and menu, previous and next, restore,
// load, save and audition) and the info bar along the bottom (host values, limit-output switch,
// held-peak reset and the held output level).
#pragma once

namespace PresetInfoBars {
constexpr int kPresetFrame = 1107;   // 185 x 20
constexpr int kPrevious = 1206;
constexpr int kNext = 1207;
constexpr int kRestoreButton = 1323;
constexpr int kLoadButton = 1309;
constexpr int kSaveButton = 1310;
constexpr int kPlayButton = 1328;
constexpr int kInfoFrame = 1112;     // 900 x 50
constexpr int kLimitSwitch = 1311;   // 60 x 30
constexpr int kResetButton = 1312;
constexpr int kPresetEntryLength = 253;  // the rename entry's limit
// The host values the info text shows until the editor first paints.
constexpr double kFirstSampleRateHz = 44100.0;
constexpr double kFirstTempoBpm = 120.0;
constexpr int kFirstBlockSize = 1024;
}  // namespace PresetInfoBars
