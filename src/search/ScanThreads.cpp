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
  return std::thread::hardware_concurrency();
}

}  // namespace

std::size_t scanThreadsFor(std::int64_t noteCount) {
  if (noteCount < kParallelFromNotes) return 0;
  return std::clamp(usableCores(), 1u, kMostThreads);
}

}  // namespace morfeta
