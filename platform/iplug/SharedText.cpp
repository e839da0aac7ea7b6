/*
 * Keeps a text that one thread rewrites while another reads it. A sequence count is odd during a
 * write and even otherwise. Writers take the odd value in turn. A reader copies the characters and
 * keeps its copy only if the count was even and unchanged across the copy, so it never ends up
 * with a mix of two texts.
 */
#include "platform/iplug/SharedText.h"

#include <algorithm>
#include <cstring>

bool SharedText::Set(const char* text) {
  // A null text is stored as the empty text.
  if (!text) text = "";
  // An unchanged text writes nothing, so readers are not made to retry.
  if (Equals(text)) return false;
  // Writers take the odd count in turn; readers never wait on it.
  std::uint32_t seq = m_Sequence.load(std::memory_order_relaxed);
  // Waits for an even count, then claims the write by moving it to odd; seq keeps the even value
  // seen. Example: 4 becomes 5 during the write and 6 afterwards.
  for (;;) {
    if ((seq & 1u) == 0 &&
        m_Sequence.compare_exchange_weak(seq, seq + 1, std::memory_order_acquire, std::memory_order_relaxed))
      break;
    seq = m_Sequence.load(std::memory_order_relaxed);
  }
  std::atomic_thread_fence(std::memory_order_release);
  std::size_t i = 0;
  // Cut at kCapacity - 1 characters so the terminator always fits.
  for (; i + 1 < kCapacity && text[i]; ++i) m_Chars[i].store(text[i], std::memory_order_relaxed);
  m_Chars[i].store('\0', std::memory_order_relaxed);
  m_Sequence.store(seq + 2, std::memory_order_release);
  return true;
}

std::size_t SharedText::Get(char* out, std::size_t bytes) const {
  if (!out || bytes == 0) return 0;
  for (;;) {
    const std::uint32_t before = m_Sequence.load(std::memory_order_acquire);
    // An odd count means a write is under way, so the reader tries again.
    if (before & 1u) continue;
    std::size_t n = 0;
    // Stops at the caller's buffer or the stored capacity, whichever comes first, leaving room for
    // the terminator.
    while (n + 1 < bytes && n + 1 < kCapacity) {
      const char c = m_Chars[n].load(std::memory_order_relaxed);
      if (!c) break;
      out[n++] = c;
    }
    out[n] = '\0';
    std::atomic_thread_fence(std::memory_order_acquire);
    // An unchanged count means no write overlapped the copy; otherwise the copy is redone.
    if (m_Sequence.load(std::memory_order_relaxed) == before) return n;
  }
}

bool SharedText::Equals(const char* text) const {
  char current[kCapacity];
  Get(current, sizeof current);
  char wanted[kCapacity];
  // The wanted text is cut exactly as Set would cut it, so an over-long text compares equal to
  // what storing it would keep.
  const std::size_t n = std::min(std::strlen(text ? text : ""), kCapacity - 1);
  std::memcpy(wanted, text ? text : "", n);
  wanted[n] = '\0';
  return std::strcmp(current, wanted) == 0;
}

bool SharedText::IsEmpty() const {
  // Two bytes are enough to read one character and the terminator.
  char first[2];
  return Get(first, sizeof first) == 0;
}
