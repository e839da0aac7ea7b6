// The exported VST 2.4 entry points. Only these two symbols leave the library.
#include "core/VstPluginMain.h"

#if defined(_WIN32)
#define VST_EXPORT extern "C" __declspec(dllexport)
#else
#define VST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

VST_EXPORT vst::AEffect* VSTPluginMain(vst::HostCallback host);
// Older hosts look for "main"; C++ does not let a function be called main, so it gets its
// symbol name through an assembler label.
VST_EXPORT vst::AEffect* PluginMainLegacy(vst::HostCallback host) __asm__("main");

VST_EXPORT vst::AEffect* VSTPluginMain(vst::HostCallback host) {
  try {
    return InstrumentMain(host);
  } catch (...) {
    return nullptr;
  }
}

VST_EXPORT vst::AEffect* PluginMainLegacy(vst::HostCallback host) { return VSTPluginMain(host); }
