// The framework's growable byte buffer for states: values are appended little-endian at the end
// and read at a position that advances; a read that does not fit answers -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class StateChunk {
 public:
  void Clear() { m_Bytes.clear(); }
  int Size() const { return static_cast<int>(m_Bytes.size()); }
  const std::uint8_t* Data() const { return m_Bytes.data(); }
  std::uint8_t* Data() { return m_Bytes.data(); }
  // Replaces the contents with a copy of size bytes; false (contents unchanged) on failure.
  bool Assign(const void* data, std::size_t size);

  // Room for size bytes in all, so that the puts up to it do not reallocate.
  void Reserve(std::size_t size) { m_Bytes.reserve(size); }

  void PutBytes(const void* data, std::size_t size);
  void PutU8(std::uint8_t v);
  void PutU32(std::uint32_t v);
  void PutInt32(std::int32_t v) { PutU32(static_cast<std::uint32_t>(v)); }
  void PutDouble(double v);
  void PutChunk(const StateChunk& other) { PutBytes(other.Data(), other.m_Bytes.size()); }

  // Each returns the position after the value, or -1 (value untouched) when it does not fit or
  // position is already -1.
  int GetU8(std::uint8_t* v, int position) const;
  int GetU32(std::uint32_t* v, int position) const;
  int GetInt32(std::int32_t* v, int position) const;
  int GetDouble(double* v, int position) const;
  int GetBytes(void* out, std::size_t size, int position) const;

  // True when size bytes are available at position.
  bool Fits(int position, std::int64_t size) const {
    return position >= 0 && size >= 0 &&
           static_cast<std::int64_t>(position) + size <= static_cast<std::int64_t>(m_Bytes.size());
  }

 private:
  std::vector<std::uint8_t> m_Bytes;
};
