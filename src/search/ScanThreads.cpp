/*
 * Chooses how many threads a scan gets and spreads them over the cores the process is allowed to
 * use.
 */
#include "search/ScanThreads.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace morfeta {
namespace {

constexpr unsigned kMostThreads = 16;

unsigned usableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
  // This may give 0 when the number is unknown; scanThreadsFor() raises that to 1.
  return std::thread::hardware_concurrency();
}

}  // namespace

void startOnCore(std::size_t k) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const auto count = static_cast<std::size_t>(CPU_COUNT(&allowed));
  if (count < 2) return;
  // Counts only allowed cores: with cores 2, 3 and 6 allowed, `k` = 5 leaves 2 to pass over and
  // picks core 6.
  std::size_t left = k % count;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed) || left-- > 0) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // Only a hint: a failure leaves the thread where it is.
    if (::sched_setaffinity(0, sizeof one, &one) == 0) {
      ::sched_setaffinity(0, sizeof allowed, &allowed);
    }
    return;
  }
}

std::size_t scanThreadsFor(std::int64_t noteCount) {
  if (noteCount < kParallelFromNotes) return 0;
  return std::clamp(usableCores(), 1u, kMostThreads);
}

}  // namespace morfeta
