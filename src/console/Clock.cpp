#include "console/Clock.h"

#include <chrono>
#include <thread>

namespace morfeta {

void SystemClock::sleepFor(double seconds) {
  if (seconds <= 0) return;
  // sleep_for waits on the steady clock.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace morfeta
