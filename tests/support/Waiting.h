// Waiting in tests for what they need: a condition asked until it holds, and a gate that lets
// threads start together. A test waits on the event, never for a fixed time; the guard only
// ends a wait for an event that will never come, and lies far beyond what a run needs however
// loaded the machine is.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace test_support {

inline constexpr std::chrono::seconds kWaitGuard{60};

// Calls step (a host's idle call, a turn of a message loop) and asks done, until done holds;
// false when the guard ran out first.
template <typename Done, typename Step>
bool WaitUntil(Done&& done, Step&& step) {
  const auto giveUp = std::chrono::steady_clock::now() + kWaitGuard;
  for (;;) {
    step();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

template <typename Done>
bool WaitUntil(Done&& done) {
  return WaitUntil(done, [] {});
}

// Holds each thread that arrives until all have. The count is read under the mutex the
// arrivals change it under, so no wake-up can be lost. Not std::barrier, std::latch, the
// semaphores or atomic waits: mingw's library builds them on code that can lose a wake-up.
class StartGate {
 public:
  explicit StartGate(int threads) : m_Threads(threads) {}

  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (++m_Arrived >= m_Threads) m_AllArrived.notify_all();
    m_AllArrived.wait(lock, [this] { return m_Arrived >= m_Threads; });
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_AllArrived;
  const int m_Threads;
  int m_Arrived = 0;
};

}  // namespace test_support
