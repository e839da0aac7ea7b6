// An owning list of heap objects with stable indices: Add appends and answers the index, and
// nothing is removed until the list goes, which deletes every entry.
#pragma once

#include <vector>

template <typename T>
class PointerList {
 public:
  PointerList() = default;
  ~PointerList() { DeleteAll(); }
  PointerList(const PointerList&) = delete;
  PointerList& operator=(const PointerList&) = delete;

  int Add(T* item) {
    m_Items.push_back(item);
    return static_cast<int>(m_Items.size()) - 1;
  }
  // Shifts every index by one; meant for the background, inserted into an empty list.
  void InsertFirst(T* item) { m_Items.insert(m_Items.begin(), item); }
  T* Get(int index) const {
    return index >= 0 && index < GetSize() ? m_Items[static_cast<std::size_t>(index)] : nullptr;
  }
  int GetSize() const { return static_cast<int>(m_Items.size()); }
  int Find(const T* item) const {
    for (int i = 0; i < GetSize(); ++i)
      if (m_Items[static_cast<std::size_t>(i)] == item) return i;
    return -1;
  }
  void DeleteAll() {
    // Last first, so a later control never outlives one it was drawn over.
    while (!m_Items.empty()) {
      delete m_Items.back();
      m_Items.pop_back();
    }
  }

 private:
  std::vector<T*> m_Items;
};
