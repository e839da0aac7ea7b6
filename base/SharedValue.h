// Plain values that one thread writes while the editor reads them without the plug-in lock (its
// paint and its menus): the display arrays, the current values, the units' current types, the
// scope ring and the level eyes. Each value is stored and loaded whole as a relaxed atomic, so a
// reader never sees half of one; the storage stays plain (copyable, readable by tests and by
// code under the lock). Every write a lock-free reader may meet goes through StoreShared, every
// such read through LoadShared. Lock-free and wait-free: fit for the audio thread.
#pragma once

#include <atomic>
#include <cstddef>

template <typename T>
void StoreShared(T& value, T v) {
  static_assert(std::atomic_ref<T>::is_always_lock_free);
  std::atomic_ref<T>(value).store(v, std::memory_order_relaxed);
}

template <typename T>
T LoadShared(const T& value) {
  static_assert(std::atomic_ref<T>::is_always_lock_free);
  // atomic_ref takes no const type; a load changes nothing.
  return std::atomic_ref<T>(const_cast<T&>(value)).load(std::memory_order_relaxed);
}

// count values, one by one: a reader may meet some old and some new ones, each of them whole.
template <typename T>
void StoreShared(T* values, const T* from, int count) {
  for (int i = 0; i < count; ++i) StoreShared(values[i], from[i]);
}

// Renders N values aside with render(T* out), then publishes them.
template <typename T, std::size_t N, typename Render>
void PublishShared(T (&values)[N], Render&& render) {
  T aside[N];
  render(aside);
  StoreShared(values, aside, static_cast<int>(N));
}
