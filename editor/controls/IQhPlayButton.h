// Auditions a note.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IContactControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhPlayButton : public IContactControl {
 public:
  IQhPlayButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhPlayButton() override = default;


 private:
  KromVelto* m_Plugin;
};
