// The voice's piece renderer (Note::Render, and the voice manager's filters of several voices
// at once): a block in pieces of at most kPieceFrames frames, each prepared (envelopes, LFOs,
// saturation, cutoffs), filtered in lanes with other voices, then finished (cross-fades,
// declick, volume, panning, the sums into the plug-in's buffers).
#pragma once

#include "voice/Note.h"

namespace Quarnholt {

// What one piece carries from PreparePiece through the lanes to FinishPiece.
struct Note::Piece {
  double declick[kPieceFrames];
  double volumeLevel[kPieceFrames];
  double filterLevel[kPieceFrames];
  double filterIn[kOscillatorCount][kPieceFrames];
  double cutoff[kOscillatorCount][kPieceFrames];
  double filteredLeft[kOscillatorCount][kPieceFrames];
  double filteredRight[kOscillatorCount][kPieceFrames];
  double volume[kOscillatorCount][kPieceFrames];
  double pan[kOscillatorCount][kPieceFrames];
  double lfo[kOscillatorCount][kPieceFrames];  // by oscillator number
  const double* lfoOut[kOscillatorCount];       // lfo[k], or zeros for an LFO nobody hears
  bool panSteady[kOscillatorCount];     // every pan[n][i] is pan[n][0], the only one written
  bool volumeSteady[kOscillatorCount];  // every volume[n][i] is volume[n][0], likewise
  bool declickDone;                     // every declick[i] is 1, and none is written
};

}  // namespace Quarnholt
