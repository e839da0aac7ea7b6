// The plug-in's last mix before the delay: the processed signal against the untouched voice sum
// (dry/wet), plus the mono sub layer, with the weights held for a block once their smoothers have
// settled.
#pragma once

namespace Quarnholt::DrySubMix {

// left = wet left + (1 - wet) dryLeft + subAmount sub, likewise right (only subAmount sub when
// solo), frames side by side in SIMD lanes with the numbers of the frame loop; both channels of a
// frame are read before either is written, so left and right may be one buffer.
void Settled(double* left, double* right, const double* dryLeft, const double* dryRight,
             const double* sub, int frames, double wet, double subAmount, bool solo);

}  // namespace Quarnholt::DrySubMix
