#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

#include "archive/RecordFile.h"
#include "search/QueryMatcher.h"
#include "search/ScannedBlock.h"
#include "search/SleepSignal.h"

namespace morfeta {

// Reads and matches the blocks of the record file, on a pool of threads
// when the archive is large enough for that to pay, and hands them out in
// record order. A few blocks ahead of the one handed out are kept, so the
// memory stays small whatever the size of the archive.
class BlockPipeline {
 public:
  // `matcher` matches in the caller's thread; each other thread has a copy.
  // With `shown`, each block's found notes are also marked and tested for
  // plain records (ScannedBlock::markAndTestFoundNotes), on the thread that
  // matched it, for a screen that lists and keeps them.
  BlockPipeline(const RecordFile& records, std::int64_t noteCount, QueryMatcher& matcher,
                bool shown);
  // Stops the threads, also in the middle of the file.
  ~BlockPipeline();
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // The next block, matched; nullptr after the last. The block handed out
  // before is let go. A failure to read is thrown here.
  const ScannedBlock* next();

  // Records per block: large enough that the file is read in a few big
  // pieces, small enough to stay in the processor's cache.
  static constexpr std::int64_t kBlockRecords = 4096;

 private:
  struct Slot {
    ScannedBlock block;
    // The block index the slot holds, once matched; and the last block it
    // held that was handed out and let go, after which it may be filled.
    std::atomic<std::int64_t> ready{-1};
    std::atomic<std::int64_t> letGo{-1};
    std::exception_ptr failure;
    // Wakes the caller's thread when the block is ready, and the thread
    // that is to fill the slot next once it is let go (see letGo).
    SleepSignal changed;
  };

  void stopThreads();
  void fill(Slot& slot, std::int64_t index, QueryMatcher& matcher, bool guess);
  void match(ScannedBlock& block, QueryMatcher& matcher, bool firstIsSecond) const;
  void work(QueryMatcher matcher);
  // Takes and matches the next block no thread has taken, in the caller's
  // thread; false when none may be taken now.
  bool matchOneAhead();
  // Lets go of block `index`, handed out before. The thread waiting for its
  // slot is woken with those of the blocks let go after it, a few at a
  // time: waking a thread costs the caller's thread about as much as
  // handing out a block, and a thread woken for every block would make the
  // caller's thread the bound of the whole scan.
  void letGo(std::int64_t index);
  void wakeLetGo();
  Slot& slotOf(std::int64_t index) {
    return slots_[static_cast<std::size_t>(index % static_cast<std::int64_t>(slots_.size()))];
  }
  // Whether the slot of block `index` no longer holds a block to hand out.
  bool slotFree(std::int64_t index) {
    return slotOf(index).letGo.load() >= index - static_cast<std::int64_t>(slots_.size());
  }

  const RecordFile& records_;
  std::int64_t noteCount_;
  QueryMatcher& matcher_;
  bool shown_;
  std::int64_t blockCount_;
  std::vector<Slot> slots_;
  std::vector<std::thread> threads_;

  // No lock: a thread that the system stops while it holds one would stop
  // every other. A thread waits only for its slot to be let go, the
  // caller's only for the block it hands out next.
  std::atomic<std::int64_t> toScan_{0};  // the next block a thread takes
  std::atomic<bool> stopping_{false};

  std::int64_t handedOut_ = 0;
  std::int64_t letGoCount_ = 0;
  std::int64_t wokenCount_ = 0;  // blocks let go whose waiting thread was woken
  std::int64_t wakeBatch_ = 1;
  bool previousEndsJoined_ = false;
};

}  // namespace morfeta
