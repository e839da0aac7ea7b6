// The one "every effect unit on" setting the benchmarks and the sound-kept test share, so that
// what is measured and what is kept are the same sound.
#pragma once

namespace harness {

class VstHost;

// Switches every effect unit on with audible settings (the sub layer through the filter unit,
// output limited), through the host's parameter calls.
void SwitchAllEffectsOn(VstHost& host);

}  // namespace harness
