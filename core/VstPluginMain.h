// The host entry: builds one instrument under a process-wide lock and hands back its effect record.
#pragma once

#include "platform/vst/VstAbi.h"

vst::AEffect* InstrumentMain(vst::HostCallback host);
