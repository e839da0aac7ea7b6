/*
 * Holds a state as a byte vector. Puts append values little-endian at the end. Gets read at a
 * position and answer the position after the value, or -1. Because every get rejects a negative
 * position, a chain of gets stops at the first failure without further checks.
 */
#include "platform/iplug/StateChunk.h"

#include <cstring>
#include <new>

bool StateChunk::Assign(const void* data, std::size_t size) {
  // Copies into a new vector and swaps only on success, so an allocation failure leaves the old
  // contents in place.
  try {
    std::vector<std::uint8_t> bytes(size);
    // The copy is skipped for size 0, so data is never read then.
    if (size) std::memcpy(bytes.data(), data, size);
    m_Bytes.swap(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void StateChunk::PutBytes(const void* data, std::size_t size) {
  // Returns early on size 0, so data is never touched then.
  if (size == 0) return;
  const std::size_t at = m_Bytes.size();
  m_Bytes.resize(at + size);
  std::memcpy(m_Bytes.data() + at, data, size);
}

void StateChunk::PutU8(std::uint8_t v) { m_Bytes.push_back(v); }

void StateChunk::PutU32(std::uint32_t v) {
  // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 24)};
  PutBytes(b, 4);
}

void StateChunk::PutDouble(double v) {
  std::uint64_t bits;
  // The double's bit pattern is taken whole and then stored lowest byte first, like the 32-bit
  // values.
  std::memcpy(&bits, &v, 8);
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  PutBytes(b, 8);
}

int StateChunk::GetBytes(void* out, std::size_t size, int position) const {
  // Fits rejects a negative position or a read past the end, which leaves out untouched.
  if (!Fits(position, static_cast<std::int64_t>(size))) return -1;
  if (size) std::memcpy(out, m_Bytes.data() + position, size);
  return position + static_cast<int>(size);
}

int StateChunk::GetU8(std::uint8_t* v, int position) const { return GetBytes(v, 1, position); }

int StateChunk::GetU32(std::uint32_t* v, int position) const {
  if (!Fits(position, 4)) return -1;
  const std::uint8_t* p = m_Bytes.data() + position;
  *v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
       (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return position + 4;
}

int StateChunk::GetInt32(std::int32_t* v, int position) const {
  std::uint32_t u = 0;
  const int next = GetU32(&u, position);
  // On failure the value is left untouched, as for the other gets.
  if (next >= 0) *v = static_cast<std::int32_t>(u);
  return next;
}

int StateChunk::GetDouble(double* v, int position) const {
  if (!Fits(position, 8)) return -1;
  const std::uint8_t* p = m_Bytes.data() + position;
  std::uint64_t bits = 0;
  // Rebuilds the bit pattern lowest byte first, mirroring PutDouble.
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  std::memcpy(v, &bits, 8);
  return position + 8;
}
