// The volume and filter envelope sections side by side in the lower left: a plot in its frame,
// seven knobs with labels and value texts, the shape knob and the two copy buttons.
#pragma once

namespace EnvelopeSections {
constexpr int kVolumeKnob = 1011;
constexpr int kVolumePlotFrame = 1105;  // 140 x 65
constexpr int kCopyToVolume = 1329;     // filter -> volume
constexpr int kCopyToFilter = 1330;     // volume -> filter
constexpr int kFilterKnob = 1012;
constexpr int kFilterPlotFrame = 1106;
constexpr int kFilterShift = 315;       // pixels the filter section lies right of the volume one
constexpr double kPlotScale = 41.0;     // 0 on the plot's bottom edge, 1 on its top edge
}  // namespace EnvelopeSections
