// The preset bar's load and save buttons: a file dialog for preset text and VST program files,
// then the load or the save. A save over an existing file first keeps a time-stamped backup of
// it. A name whose own extension is ".fxp" (any case) is a program file, any other preset text.
#pragma once

#include "platform/iplug/BitmapStrip.h"
#include "platform/iplug/IFileSelectorControl.h"

class KromVelto;

class IQhFileSelector : public IFileSelectorControl {
 public:
  static constexpr const char* kExtensions = "qh bgp fxp";

  // action: kFileOpen or kFileSave.
  IQhFileSelector(KromVelto* plugin, const IntRect& rect, const BitmapStrip& bitmap, int action);
  ~IQhFileSelector() override = default;

  // Loads or saves the chosen file; a cancelled dialog does nothing.
  void FileChosen(const std::string& path) override;

 private:
  KromVelto* m_Plugin;
};
