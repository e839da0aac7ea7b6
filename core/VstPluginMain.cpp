/*
 * Builds the instrument under a process-wide mutex, fills every preset slot not yet initialised
 * with the freshly built state under the name "Empty", and returns the effect record with at least
 * one program.
 */
#include "core/VstPluginMain.h"

#include <mutex>
#include <new>

#include "core/KromVelto.h"

namespace {

std::mutex& ConstructionMutex() {
  static std::mutex mutex;  // lives until the library unloads
  return mutex;
}

}  // namespace

vst::AEffect* InstrumentMain(vst::HostCallback host) {
  std::lock_guard<std::mutex> lock(ConstructionMutex());
  KromVelto* plug = new (std::nothrow) KromVelto(host);
  // A failed allocation returns null to the host rather than throwing.
  if (!plug) return nullptr;
  for (int i = 0; i < plug->NPresets(); ++i) {
    if (plug->GetPreset(i)->initialised) continue;
    StateChunk state;
    plug->SaveStateChunk(&state);
    plug->AddPresetFromState("Empty", &state);
  }
  vst::AEffect* effect = plug->GetAEffect();
  if (effect->numPrograms < 1) effect->numPrograms = 1;
  return effect;
}
