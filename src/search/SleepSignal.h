#pragma once
#include <atomic>
#include <cstdint>

namespace morfeta {

// Lets threads sleep until another changes what they wait on, with no lock
// and no spinning: a thread that waits has nothing to do until then, and on
// a machine of two cores a waiter that spins takes the core from the thread
// it waits for. The state waited on is the caller's own atomics.
class SleepSignal {
 public:
  // Returns once `ready()` is true; sleeps while it is false.
  template <typename Ready>
  void waitUntil(Ready&& ready) {
    while (!ready()) {
      sleepers_.fetch_add(1);
      // Read before the last look: a change after it moves the word, and
      // the sleep then ends at once.
      const std::uint32_t seen = word_.load();
      if (!ready()) sleep(seen);
      sleepers_.fetch_sub(1);
    }
  }
  // Wakes every waiter, after the state they wait on changed; costs no call
  // to the system when none waits.
  void wakeAll() {
    if (sleepers_.load() == 0) return;
    word_.fetch_add(1);
    wake();
  }

 private:
  void sleep(std::uint32_t seen);
  void wake();

  std::atomic<std::uint32_t> word_{0};
  std::atomic<std::int32_t> sleepers_{0};
};

}  // namespace morfeta
