// Preloaded into the program to make the system run out of threads: the
// first $MORFETA_THREADS_THAT_START calls of pthread_create start a thread,
// every later one fails as a system at its limit fails it (EAGAIN).
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

using ThreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

long threadsThatStart() {
  const char* allowed = std::getenv("MORFETA_THREADS_THAT_START");
  return allowed == nullptr ? -1 : std::strtol(allowed, nullptr, 10);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
  static const auto real = reinterpret_cast<ThreadCreate>(::dlsym(RTLD_NEXT, "pthread_create"));
  static const long allowed = threadsThatStart();
  static std::atomic<long> calls{0};
  if (allowed >= 0 && calls.fetch_add(1) >= allowed) return EAGAIN;
  return real(thread, attributes, start, argument);
}
