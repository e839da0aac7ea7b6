/*
 * Keeps one SharedBitmap per resource number until the library unloads. Find reads only the PNG
 * header, under the cache's mutex, and stores whatever it gets, null included. Pixels later
 * decodes the bytes, once per bitmap and outside that mutex. Load chains the two, and DecodedCount
 * counts the entries that hold pixels.
 */
#include "platform/iplug/BitmapCache.h"

#include "platform/draw/PngCodec.h"
#include "platform/iplug/EmbeddedResources.h"

namespace {
// Made while the library loads, so its lock exists before any instance does.
[[maybe_unused]] BitmapCache& g_StartupInstance = BitmapCache::Instance();
}  // namespace

SharedBitmap::SharedBitmap(const EmbeddedResource& resource, int width, int height)
    : m_Resource(&resource), m_Width(width), m_Height(height) {}

SharedBitmap::SharedBitmap(LiceBitmap pixels)
    : m_Resource(nullptr),
      m_Width(pixels.Width()),
      m_Height(pixels.Height()),
      m_Pixels(std::make_unique<LiceBitmap>(std::move(pixels))),
      m_Decoded(true) {}

const LiceBitmap* SharedBitmap::Pixels() const {
  // Bitmaps made from pixels in memory have no bytes to decode; their constructor filled them in.
  if (m_Resource == nullptr) return m_Pixels.get();
  // call_once lets first callers on several threads meet here: one decodes while the others wait,
  // and later calls go straight to the pointer.
  std::call_once(m_Decoding, [this] {
    LiceBitmap decoded = PngCodec::Decode(m_Resource->Bytes, m_Resource->Size);
    // A strip is laid out by the header's size; pixels of another size would be read past.
    if (decoded.Width() == m_Width && decoded.Height() == m_Height)
      m_Pixels = std::make_unique<LiceBitmap>(std::move(decoded));
    // This is set even when the size did not match, so a failed decode is not tried again;
    // IsDecoded also checks the pointer.
    m_Decoded.store(true, std::memory_order_release);
  });
  return m_Pixels.get();
}

uint32_t SharedBitmap::GetPixel(int x, int y) const {
  const LiceBitmap* pixels = Pixels();
  return pixels ? pixels->GetPixel(x, y) : 0;
}

bool SharedBitmap::IsDecoded() const { return m_Decoded.load(std::memory_order_acquire) && m_Pixels; }

BitmapCache& BitmapCache::Instance() {
  static BitmapCache cache;
  return cache;
}

const SharedBitmap* BitmapCache::Find(int resourceNumber) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto found = m_Bitmaps.find(resourceNumber);
  if (found != m_Bitmaps.end()) return found->second.get();
  std::unique_ptr<SharedBitmap> bitmap;
  const EmbeddedResource* resource = FindEmbeddedResource(resourceNumber);
  int width = 0;
  int height = 0;
  // Only the header is read here; a missing resource or an unreadable header leaves bitmap null.
  if (resource && PngCodec::ReadSize(resource->Bytes, resource->Size, width, height))
    bitmap = std::make_unique<SharedBitmap>(*resource, width, height);
  const SharedBitmap* result = bitmap.get();
  // The null is stored too, so a later Find for the same number returns at once without scanning
  // the table again.
  m_Bitmaps.emplace(resourceNumber, std::move(bitmap));
  return result;
}

const LiceBitmap* BitmapCache::Load(int resourceNumber) {
  const SharedBitmap* bitmap = Find(resourceNumber);
  // Decoding runs after Find has released the mutex.
  return bitmap ? bitmap->Pixels() : nullptr;
}

int BitmapCache::DecodedCount() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  int n = 0;
  for (const auto& entry : m_Bitmaps)
    if (entry.second && entry.second->IsDecoded()) ++n;
  return n;
}
