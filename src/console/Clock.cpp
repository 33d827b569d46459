#include "console/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace morfeta {

double SystemClock::secondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
}

void SystemClock::sleepFor(double seconds) {
  if (seconds <= 0) return;
  // sleep_for waits on the steady clock.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace morfeta
