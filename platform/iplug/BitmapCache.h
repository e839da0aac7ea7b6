// Decoded editor bitmaps, shared by every editor in the process and kept until the library
// unloads: each resource is decoded once, under the cache's lock, however many instances load it.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/draw/LiceBitmap.h"

class BitmapCache {
 public:
  static BitmapCache& Instance();

  // The decoded bitmap of an embedded resource; null when the library does not carry it or
  // its bytes are not a PNG.
  const LiceBitmap* Load(int resourceNumber);
  int DecodedCount();

 private:
  BitmapCache() = default;
  std::mutex m_Mutex;
  std::map<int, std::unique_ptr<LiceBitmap>> m_Bitmaps;  // null entries remember failures
};
