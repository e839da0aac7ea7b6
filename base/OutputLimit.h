// The plug-in's last step: volume and balance gains, the clip to the output limit, and the held
// peaks of what leaves, for a block whose gains are held.
#pragma once

namespace Quarnholt::OutputLimit {

// Each sample becomes std::clamp(gain * x, -limit, limit) and each peak std::max(peak, |y|) (a
// NaN sample leaves it as it was), two frames of a channel side by side with the numbers of the
// frame loop. Both channels of a frame are read before either is written, so left and right may
// be one buffer (the right channel's result is kept).
void Settled(double* left, double* right, int frames, double gainLeft, double gainRight,
             double limit, double& peakLeft, double& peakRight);

}  // namespace Quarnholt::OutputLimit
