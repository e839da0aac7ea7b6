// The framework's VST 2.4 binding: the effect record, the dispatcher, the parameter and process
// callbacks, and the host callback. Every C entry catches everything, so nothing thrown ever
// crosses into the host.
#pragma once

#include <vector>

#include "platform/iplug/IPlugBase.h"
#include "platform/vst/VstAbi.h"

class IPlugVST : public IPlugBase {
 public:
  static constexpr int kEditorWidth = 1220;
  static constexpr int kEditorHeight = 835;

  IPlugVST(vst::HostCallback host, const PlugConfig& config);
  ~IPlugVST() override;

  vst::AEffect* GetAEffect() { return &m_Effect; }
  static IPlugVST* FromAEffect(vst::AEffect* effect);

  void RequestHostDisplayUpdate() override;

 protected:
  void HostAutomate(int index, double normalised) override;
  void HostBeginEdit(int index) override;
  void HostEndEdit(int index) override;
  double HostTempoRaw() override;
  void EditorAttached() override;

 private:
  vst::VstIntPtr Dispatch(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                          void* ptr, float opt);
  vst::VstIntPtr GetChunk(void** data, bool isProgram);
  vst::VstIntPtr SetChunk(const void* data, vst::VstIntPtr size, bool isProgram);
  void ProcessEvents(const vst::VstEvents* events);
  void ResizeScratch();
  void ProcessDoubles(double** outputs, int frames);
  void ProcessFloats(float** outputs, int frames, bool accumulate);
  vst::VstIntPtr CallHost(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                          void* ptr = nullptr, float opt = 0.0f);

  // One host block: checks, denormal flush, the plug-in lock, the MIDI request, the host tempo,
  // then body(plug);
  // anything thrown is caught, and a replacing call answers silence.
  template <typename Sample, typename Body>
  static void RunProcess(vst::AEffect* effect, Sample** outputs, vst::VstInt32 frames,
                         bool replacing, Body&& body);
  static vst::VstIntPtr VST_CALL DispatcherEntry(vst::AEffect* effect, vst::VstInt32 opcode,
                                                 vst::VstInt32 index, vst::VstIntPtr value,
                                                 void* ptr, float opt);
  static void VST_CALL ProcessEntry(vst::AEffect* effect, float** inputs, float** outputs,
                                    vst::VstInt32 frames);
  static void VST_CALL ProcessReplacingEntry(vst::AEffect* effect, float** inputs,
                                             float** outputs, vst::VstInt32 frames);
  static void VST_CALL ProcessDoubleReplacingEntry(vst::AEffect* effect, double** inputs,
                                                   double** outputs, vst::VstInt32 frames);
  static void VST_CALL SetParameterEntry(vst::AEffect* effect, vst::VstInt32 index, float value);
  static float VST_CALL GetParameterEntry(vst::AEffect* effect, vst::VstInt32 index);

  vst::AEffect m_Effect{};
  vst::HostCallback m_Host = nullptr;
  vst::ERect m_EditorRect{};
  StateChunk m_HostChunk;  // what effGetChunk hands out; valid until the next call
  std::vector<double> m_ScratchLeft;
  std::vector<double> m_ScratchRight;
};
