// A small plug-in for the editor framework's tests: two parameters, and every host call it
// makes (automation, begin and end of edits) written down in order.
#pragma once

#include <vector>

#include "platform/iplug/IPlugBase.h"

struct HostCall {
  char kind;  // 'b' begin edit, 'e' end edit, 'a' automate
  int index;
  double value;
  bool operator==(const HostCall&) const = default;
};

class RecordingPlug : public IPlugBase {
 public:
  RecordingPlug() : IPlugBase(Config()) {
    GetParam(0)->DeclareDouble("Cutoff", 0.5, 0.0, 1.0, 0.01, "Hz");
    GetParam(1)->DeclareDouble("Drive", 0.0, 0.0, 2.0, 0.1, "");
  }
  std::vector<HostCall> calls;
  std::vector<int> applied;

  void HandleParamChange(int index) override { applied.push_back(index); }

 protected:
  void HostAutomate(int index, double normalised) override { calls.push_back({'a', index, normalised}); }
  void HostBeginEdit(int index) override { calls.push_back({'b', index, 0.0}); }
  void HostEndEdit(int index) override { calls.push_back({'e', index, 0.0}); }

 private:
  static PlugConfig Config() {
    PlugConfig c;
    c.parameterCount = 2;
    return c;
  }
};
