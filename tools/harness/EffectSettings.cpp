#include "harness/EffectSettings.h"

#include "harness/VstHost.h"

namespace harness {

namespace {

struct Setting {
  int index;
  float value;  // normalised
};

constexpr Setting kAllEffectsOn[] = {
    {96, 0.6f},  {97, 0.7f},  {98, 0.4f},  {99, 0.4f},                            // EQ, sweep
    {100, 1.0f}, {101, 0.7f}, {102, 0.5f}, {103, 0.5f}, {104, 1.0f}, {105, 0.5f},  // distortion
    {107, 0.5f}, {108, 1.0f}, {110, 0.8f}, {111, 0.95f}, {112, 0.05f},
    {113, 1.0f}, {114, 0.4f}, {115, 0.5f}, {116, 0.6f}, {117, 0.4f}, {119, 0.6f},  // filter unit
    {121, 1.0f}, {122, 0.5f}, {123, 0.1f}, {124, 1.0f}, {125, 0.8f}, {126, 0.5f}, {127, 0.1f},
    {128, 0.5f}, {129, 0.5f}, {130, 0.7f}, {131, 0.6f},                          // delay
    {82, 1.0f},  {80, 0.5f},                                                     // sub to filter
    {132, 0.0f}, {133, 1.0f}, {135, 0.5f}, {136, 1.0f}};

}  // namespace

void SwitchAllEffectsOn(VstHost& host) {
  for (const Setting& s : kAllEffectsOn) host.SetParameter(s.index, s.value);
}

}  // namespace harness
