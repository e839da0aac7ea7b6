#include "platform/iplug/BitmapCache.h"

#include "platform/draw/PngCodec.h"
#include "platform/iplug/EmbeddedResources.h"

namespace {
// Made while the library loads, so its lock exists before any instance does.
[[maybe_unused]] BitmapCache& g_StartupInstance = BitmapCache::Instance();
}  // namespace

BitmapCache& BitmapCache::Instance() {
  static BitmapCache cache;
  return cache;
}

const LiceBitmap* BitmapCache::Load(int resourceNumber) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto found = m_Bitmaps.find(resourceNumber);
  if (found != m_Bitmaps.end()) return found->second.get();
  std::unique_ptr<LiceBitmap> bitmap;
  const EmbeddedResource* resource = FindEmbeddedResource(resourceNumber);
  if (resource && resource->Bytes && resource->Size > 0) {
    LiceBitmap decoded = PngCodec::Decode(resource->Bytes, resource->Size);
    if (!decoded.IsEmpty()) bitmap = std::make_unique<LiceBitmap>(std::move(decoded));
  }
  const LiceBitmap* result = bitmap.get();
  m_Bitmaps.emplace(resourceNumber, std::move(bitmap));
  return result;
}

int BitmapCache::DecodedCount() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  int n = 0;
  for (const auto& entry : m_Bitmaps)
    if (entry.second) ++n;
  return n;
}
