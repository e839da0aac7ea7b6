/*
 * Copies C strings into fixed-size buffers, terminating whenever a buffer exists, and never scans
 * a source past its given bound.
 */
#include "platform/iplug/TextCopy.h"

#include <cstring>

void CopyText(char* destination, std::size_t bytes, const char* source) {
  if (!destination || bytes == 0) return;
  std::size_t n = source ? BoundedLength(source, bytes - 1) : 0;
  if (n) std::memcpy(destination, source, n);
  destination[n] = '\0';
}

std::size_t BoundedLength(const char* source, std::size_t maxBytes) {
  if (!source) return 0;
  // memchr stops at the first zero byte, so a source with no terminator within maxBytes reports
  // maxBytes.
  const void* end = std::memchr(source, '\0', maxBytes);
  return end ? static_cast<std::size_t>(static_cast<const char*>(end) - source) : maxBytes;
}
