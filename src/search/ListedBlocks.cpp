#include "search/ListedBlocks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "search/BlockPipeline.h"
#include "search/ScanThreads.h"
#include "search/ScannedBlock.h"
#include "search/SleepSignal.h"

namespace morfeta {
namespace {

constexpr std::int64_t kBlockRecords = BlockPipeline::kBlockRecords;

// Blocks listed ahead of the next one to write, for each thread: enough
// that a thread which the system holds back for a moment seldom stops the
// others, few enough that an every-note listing stays within a few tens of
// megabytes on many cores (a block's listed text is about 330 KB).
constexpr std::size_t kSlotsPerThread = 8;

class BlockListing {
 public:
  BlockListing(const RecordFile& records, std::int64_t noteCount, const BlockLister& lister,
               const std::function<void(std::string_view)>& write, std::size_t threads)
      : records_(records),
        noteCount_(noteCount),
        lister_(lister),
        write_(write),
        blockCount_((noteCount + kBlockRecords - 1) / kBlockRecords),
        slots_(kSlotsPerThread * std::max<std::size_t>(threads, 1)) {}

  std::int64_t blockCount() const { return blockCount_; }

  void work(BlockTaker& taker, QueryMatcher matcher) {
    ScannedBlock block;
    for (std::int64_t index = 0; !stopping_.load() && taker.take(index);) {
      Slot& slot = slotOf(index);
      slot.written.waitUntil([&] { return slotFree(index) || stopping_.load(); });
      if (stopping_.load()) return;
      list(slot, block, index, matcher, std::nullopt);
      slot.ready.store(index);
      writeReady(block, matcher);
    }
  }

  // After every thread is done: the notes found, or the first failure in
  // record order.
  std::int64_t found() const {
    if (failure_) std::rethrow_exception(failure_);
    return found_;
  }

 private:
  struct Slot {
    std::string text;
    std::int64_t found = 0;
    bool startsWithSecond = false;
    bool endsJoined = false;
    std::exception_ptr failure;
    // The block the slot holds, once listed.
    std::atomic<std::int64_t> ready{-1};
    // Wakes the thread that is to list the slot's next block, if it waits:
    // one thread, not every one.
    SleepSignal written;
  };

  Slot& slotOf(std::int64_t index) {
    return slots_[static_cast<std::size_t>(index % static_cast<std::int64_t>(slots_.size()))];
  }
  // Whether the block the slot of `index` held before is written.
  bool slotFree(std::int64_t index) {
    return written_.load() > index - static_cast<std::int64_t>(slots_.size());
  }

  // Reads, matches and lists block `index` into its slot; the block's
  // first record taken as the second of a note as its neighbour suggests,
  // unless `firstIsSecond` is known.
  void list(Slot& slot, ScannedBlock& block, std::int64_t index, QueryMatcher& matcher,
            std::optional<bool> firstIsSecond) {
    slot.failure = nullptr;
    try {
      const std::int64_t first = 1 + index * kBlockRecords;
      block.read(records_, noteCount_, first, std::min(kBlockRecords, noteCount_ - first + 1));
      block.match(matcher, noteCount_, firstIsSecond.value_or(block.startsWithSecond));
      slot.text.clear();
      lister_.list(block, slot.text);
      slot.found = static_cast<std::int64_t>(block.hits.size());
      slot.startsWithSecond = block.startsWithSecond;
      slot.endsJoined = block.endsJoined;
    } catch (...) {
      slot.failure = std::current_exception();
    }
  }

  // Writes the listed blocks from the next one in record order for as long
  // as they are ready, unless another thread is writing them.
  void writeReady(ScannedBlock& block, QueryMatcher& matcher) {
    for (;;) {
      if (writing_.exchange(true)) return;
      std::int64_t next = written_.load();
      while (next < blockCount_ && !stopping_.load() && slotOf(next).ready.load() == next) {
        Slot& slot = slotOf(next);
        writeOne(slot, block, next, matcher);
        written_.store(++next);
        slot.written.wakeAll();
      }
      writing_.store(false);
      // A block made ready after the last look, whose thread found the
      // writing taken, is written here: look once more.
      if (next >= blockCount_ || stopping_.load() || slotOf(next).ready.load() != next) return;
    }
  }

  void writeOne(Slot& slot, ScannedBlock& block, std::int64_t index, QueryMatcher& matcher) {
    // A guess that a chain of continued records proved wrong: listed again,
    // knowing now how the block before ended.
    if (!slot.failure && slot.startsWithSecond != previousEndsJoined_) {
      list(slot, block, index, matcher, previousEndsJoined_);
    }
    if (slot.failure) return stop(slot.failure);
    try {
      write_(slot.text);
    } catch (...) {
      return stop(std::current_exception());
    }
    found_ += slot.found;
    previousEndsJoined_ = slot.endsJoined;
  }

  void stop(std::exception_ptr failure) {
    failure_ = std::move(failure);
    stopping_.store(true);
    for (Slot& slot : slots_) slot.written.wakeAll();
  }

  const RecordFile& records_;
  std::int64_t noteCount_;
  const BlockLister& lister_;
  const std::function<void(std::string_view)>& write_;
  std::int64_t blockCount_;
  std::vector<Slot> slots_;

  // Taken by the thread that writes; what follows is that thread's alone.
  std::atomic<bool> writing_{false};
  std::int64_t found_ = 0;
  bool previousEndsJoined_ = false;
  std::exception_ptr failure_;

  std::atomic<std::int64_t> written_{0};  // blocks written, in record order
  std::atomic<bool> stopping_{false};
};

}  // namespace

std::int64_t listFoundNotes(const RecordFile& records, std::int64_t noteCount,
                            const QueryMatcher& matcher, const BlockLister& lister,
                            const std::function<void(std::string_view)>& write) {
  const std::int64_t notes = std::max<std::int64_t>(noteCount, 0);
  BlockListing listing(records, notes, lister, write, scanThreadsFor(notes));
  shareOutBlocks(notes, listing.blockCount(),
                 [&](BlockTaker& taker) { listing.work(taker, matcher); });
  return listing.found();
}

}  // namespace morfeta
