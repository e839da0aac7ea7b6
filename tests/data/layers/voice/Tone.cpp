// A voice unit that reaches the editor's framework beside what it may include.
#include "voice/Tone.h"

#include "base/Helper.h"
#include "effects/AudioProcessingUnit.h"
#include "platform/dsp/SimdLanes.h"
#include "platform/iplug/IGraphics.h"
#include "platform/iplug/MidiMessageQueue.h"
