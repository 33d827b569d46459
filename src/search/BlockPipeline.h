#pragma once
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "archive/RecordFile.h"
#include "search/BlockLister.h"
#include "search/QueryMatcher.h"
#include "search/ScannedBlock.h"

namespace morfeta {

// Reads and matches the blocks of the record file, on a pool of threads
// when the archive is large enough for that to pay, and hands them out in
// record order. A few blocks ahead of the one handed out are kept, so the
// memory stays small whatever the size of the archive.
class BlockPipeline {
 public:
  // `matcher` matches in the caller's thread; each other thread has a copy.
  // With a `lister`, each block's found notes are listed by the thread that
  // matched it; without, the block tells whether its records are plain.
  BlockPipeline(const RecordFile& records, std::int64_t noteCount, QueryMatcher& matcher,
                const BlockLister* lister = nullptr);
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
    std::int64_t ready = -1;  // the block index the slot holds, once matched
    std::exception_ptr failure;
  };

  void stopThreads();
  void fill(Slot& slot, std::int64_t index, QueryMatcher& matcher, bool guess);
  void match(ScannedBlock& block, QueryMatcher& matcher, bool firstIsSecond) const;
  void work(QueryMatcher matcher);

  const RecordFile& records_;
  std::int64_t noteCount_;
  QueryMatcher& matcher_;
  const BlockLister* lister_;
  std::int64_t blockCount_;
  std::vector<Slot> slots_;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable slotFree_;
  std::condition_variable blockReady_;
  std::int64_t toScan_ = 0;    // the next block a thread takes
  std::int64_t released_ = 0;  // blocks handed out and let go
  bool stopping_ = false;

  std::int64_t handedOut_ = 0;
  bool previousEndsJoined_ = false;
};

}  // namespace morfeta
