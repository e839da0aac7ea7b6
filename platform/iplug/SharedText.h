// A text that one thread may rewrite while another paints it: a fixed buffer of atomic
// characters guarded by a sequence count. Writers never allocate; a reader copies the text and
// retries when a write overlapped its copy, so it never sees half of one text and half of another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class SharedText {
 public:
  static constexpr std::size_t kCapacity = 256;  // bytes including the terminator

  SharedText() = default;
  explicit SharedText(const char* text) { Set(text); }
  SharedText(const SharedText&) = delete;
  SharedText& operator=(const SharedText&) = delete;

  // Stores text (cut to kCapacity - 1 bytes); false, and nothing written, when it is unchanged.
  bool Set(const char* text);
  // Copies the text into out (bytes including the terminator) and answers its length.
  std::size_t Get(char* out, std::size_t bytes) const;
  bool Equals(const char* text) const;
  bool IsEmpty() const;

 private:
  mutable std::atomic<std::uint32_t> m_Sequence{0};  // odd while a write is under way
  std::atomic<char> m_Chars[kCapacity] = {};
};
