#pragma once
// The environment that has the program's pthread_create start only `count`
// threads and fail every later call, as a system at its limit fails it:
// the preloaded shim the test program names as MORFETA_THREAD_START_FAULT.
#include <cstdlib>
#include <string>
#include <vector>

namespace morfeta::testing {

inline std::vector<std::string> threadsThatStart(int count) {
  // A sanitized program checks that its runtime is loaded first; the shim
  // goes before it.
  std::string sanitizerOptions = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* given = std::getenv("ASAN_OPTIONS")) sanitizerOptions += std::string(":") + given;
  return {"LD_PRELOAD=" MORFETA_THREAD_START_FAULT,
          "MORFETA_THREADS_THAT_START=" + std::to_string(count), sanitizerOptions};
}

}  // namespace morfeta::testing
