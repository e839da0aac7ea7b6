// A DSP test that includes the plug-in object, which its test program does not link.
#include "core/KromVelto.h"
#include "tests/support/Waiting.h"
#include "voice/Tone.h"
