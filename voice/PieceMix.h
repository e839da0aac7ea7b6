// The last step of a voice's piece (Note::FinishPiece): each oscillator's filtered sides,
// declick, volume and pan added to the voice's two sides, then the sides, the click and sub
// layers and the envelope levels into the plug-in's sums. In SIMD lanes, each lane doing one
// frame's operations in their order.
#pragma once

namespace Quarnholt {

// One oscillator's part of the voice's two sides.
struct OscillatorMix {
  const double* filteredLeft;
  const double* filteredRight;
  const double* filtered;  // the cross-fade made by the filter, where the balance moves
  double balance;
  double leftShare;
  const double* volume;
  const double* pan;
  const double* declick;
  double* nearSide;
  double* farSide;
  double farGain;
  double* left;
  double* right;
  int count;
};

// What MixOscillator may take as given through the piece, one bit each.
inline constexpr int kMixSettledBalance = 1;  // the cross-fade is made here from both sides
inline constexpr int kMixSteadyPan = 2;       // pan[0] holds: nearSide, farSide and farGain serve
inline constexpr int kMixDeclicked = 4;       // the declick factors apply (else they are all 1)
inline constexpr int kMixSteadyVolume = 8;    // volume[0] holds

// The oscillator's frames added to the voice's sides; flags as above.
void MixOscillator(const OscillatorMix& m, int flags);

// The voice's sides, click and sub layers and envelope levels into the plug-in's sums.
struct VoiceSum {
  double* outLeft;
  double* outRight;
  const double* left;
  const double* right;
  const double* volumeLevel;
  const double* filterLevel;
  const double* subIn;
  const double* clickIn;
  double* subLayer;
  double* volumeEnvelopeSum;
  double* filterEnvelopeSum;
  double velocity;
  int start;
  int count;
};

// The voice's frames added to the plug-in's sums (the null ones left out).
void AddVoiceSum(const VoiceSum& s);

}  // namespace Quarnholt
