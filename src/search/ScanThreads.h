#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace morfeta {

// How many threads a scan of `noteCount` notes takes: one for each core the
// process may run on (a container or taskset may allow fewer than the
// machine has), at most 16; none below kParallelFromNotes notes, where one
// thread is faster than starting the others.
std::size_t scanThreadsFor(std::int64_t noteCount);

inline constexpr std::int64_t kParallelFromNotes = 65536;

// Moves the calling thread to the `k`-th of the cores it may run on (taken
// round), and leaves it free to run on any of them again. A new thread
// starts on the core of the thread that made it, and the system seldom
// moves a thread that never sleeps: the two threads of a count on two cores
// were seen sharing one core for the whole scan.
void startOnCore(std::size_t k);

// Gives out the blocks of a scan, each once, to whichever thread asks.
class BlockTaker {
 public:
  explicit BlockTaker(std::int64_t blockCount) : blockCount_(blockCount) {}
  // The next block not yet taken, or false when none is left.
  bool take(std::int64_t& index) {
    index = next_.fetch_add(1);
    return index < blockCount_;
  }

 private:
  std::int64_t blockCount_;
  std::atomic<std::int64_t> next_{0};
};

// Runs `work(taker)` on the threads of a scan of `noteCount` notes, the
// calling thread among them, until the blocks are all taken. A thread the
// system will not start leaves its share to the others. `work` keeps its
// failures to itself: each block's belongs to the block.
template <typename Work>
void shareOutBlocks(std::int64_t noteCount, std::int64_t blockCount, Work&& work) {
  BlockTaker taker(blockCount);
  const std::size_t threads = scanThreadsFor(noteCount);
  std::vector<std::thread> helpers;
  // Reserved first, so that no thread is left unjoined by the vector's
  // growth failing; a thread that cannot get its memory is one the system
  // will not start.
  helpers.reserve(threads);
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back([&, t] {
        startOnCore(t);
        work(taker);
      });
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  if (!helpers.empty()) startOnCore(0);
  work(taker);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace morfeta
