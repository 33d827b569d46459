#pragma once
#include <cstddef>
#include <cstdint>

namespace morfeta {

// How many threads a scan of `noteCount` notes takes: one for each core the
// process may run on (a container or taskset may allow fewer than the
// machine has), at most 16; none below kParallelFromNotes notes, where one
// thread is faster than starting the others.
std::size_t scanThreadsFor(std::int64_t noteCount);

inline constexpr std::int64_t kParallelFromNotes = 65536;

}  // namespace morfeta
