// A growable text owned by an editor object (tool-tips, file paths, addresses). Only the
// user-interface thread touches one.
#pragma once

#include <cstddef>
#include <string>

class HeapString {
 public:
  HeapString() = default;
  explicit HeapString(const char* text) { Set(text); }

  void Set(const char* text) { m_Text.assign(text ? text : ""); }
  void Set(const char* text, std::size_t maxLength) {
    m_Text.assign(text ? text : "");
    if (m_Text.size() > maxLength) m_Text.resize(maxLength);
  }
  void Append(const char* text) { m_Text.append(text ? text : ""); }
  const char* Get() const { return m_Text.c_str(); }
  std::size_t GetLength() const { return m_Text.size(); }
  bool IsEmpty() const { return m_Text.empty(); }
  void Clear() { m_Text.clear(); }
  bool operator==(const char* text) const { return m_Text == (text ? text : ""); }

 private:
  std::string m_Text;
};
