#include "search/BlockPipeline.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "search/ScanThreads.h"

namespace morfeta {

BlockPipeline::BlockPipeline(const RecordFile& records, std::int64_t noteCount,
                             QueryMatcher& matcher, bool shown)
    : records_(records),
      noteCount_(std::max<std::int64_t>(noteCount, 0)),
      matcher_(matcher),
      shown_(shown),
      blockCount_((noteCount_ + kBlockRecords - 1) / kBlockRecords) {
  // The caller's thread matches blocks too whenever the one it hands out
  // next is not ready, so it is one of the matching threads, a core each.
  // Each has two slots, so that a thread finds one free while the block it
  // filled last waits to be handed out. Every note of 10 M on 2 cores: 75
  // ms, against 100 with a thread for each core and 100 to 160 with fewer
  // slots; on 3 cores 61 against 80; on 15 the same.
  const std::size_t cores = scanThreadsFor(noteCount_);
  const std::size_t threads = cores > 0 ? cores - 1 : 0;
  slots_ = std::vector<Slot>(2 * (threads + 1));
  wakeBatch_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(slots_.size()) / 2);
  threads_.reserve(threads);
  try {
    for (std::size_t t = 0; t < threads; ++t) {
      try {
        threads_.emplace_back(&BlockPipeline::work, this, matcher);
      } catch (const std::system_error&) {
        // The system has no more threads to give: the scan goes on with
        // those that started, or in the caller's thread when none did.
        break;
      }
    }
  } catch (...) {
    // No destructor runs for a constructor that throws; the threads that
    // started are stopped here.
    stopThreads();
    throw;
  }
}

BlockPipeline::~BlockPipeline() { stopThreads(); }

void BlockPipeline::stopThreads() {
  stopping_.store(true);
  for (Slot& slot : slots_) {
    slot.letGo.store(blockCount_);  // past any block a thread may wait for
    slot.changed.wakeAll();
  }
  for (std::thread& thread : threads_) thread.join();
}

void BlockPipeline::fill(Slot& slot, std::int64_t index, QueryMatcher& matcher, bool guess) {
  slot.failure = nullptr;
  try {
    const std::int64_t first = 1 + index * kBlockRecords;
    slot.block.read(records_, noteCount_, first, std::min(kBlockRecords, noteCount_ - first + 1));
    match(slot.block, matcher, guess ? slot.block.startsWithSecond : previousEndsJoined_);
  } catch (...) {
    slot.failure = std::current_exception();
  }
}

void BlockPipeline::match(ScannedBlock& block, QueryMatcher& matcher, bool firstIsSecond) const {
  block.match(matcher, noteCount_, firstIsSecond);
  if (!shown_) return;
  block.markAndTestFoundNotes();
}

void BlockPipeline::work(QueryMatcher matcher) {
  for (;;) {
    const std::int64_t index = toScan_.fetch_add(1);
    if (index >= blockCount_) return;
    Slot& slot = slotOf(index);
    slot.changed.waitUntil([&] { return slotFree(index); });
    if (stopping_.load()) return;
    fill(slot, index, matcher, true);
    slot.ready.store(index);
    slot.changed.wakeAll();
  }
}

bool BlockPipeline::matchOneAhead() {
  std::int64_t index = toScan_.load();
  do {
    if (index >= blockCount_ || !slotFree(index)) return false;
  } while (!toScan_.compare_exchange_weak(index, index + 1));
  Slot& slot = slotOf(index);
  fill(slot, index, matcher_, true);
  slot.ready.store(index);
  return true;
}

void BlockPipeline::letGo(std::int64_t index) {
  slotOf(index).letGo.store(index);
  letGoCount_ = index + 1;
  if (letGoCount_ - wokenCount_ >= wakeBatch_) wakeLetGo();
}

void BlockPipeline::wakeLetGo() {
  for (; wokenCount_ < letGoCount_; ++wokenCount_) slotOf(wokenCount_).changed.wakeAll();
}

const ScannedBlock* BlockPipeline::next() {
  if (handedOut_ > 0 && !threads_.empty()) letGo(handedOut_ - 1);
  if (handedOut_ == blockCount_) return nullptr;
  const std::int64_t index = handedOut_++;
  Slot& slot = slotOf(index);
  if (threads_.empty()) {
    fill(slot, index, matcher_, false);
  } else if (slot.ready.load() != index) {
    // The threads waiting for the slots let go are woken before anything
    // that takes long. Rather than sleep until the block is ready, the
    // caller's thread then matches the blocks still to take; it sleeps only
    // when none is left.
    wakeLetGo();
    while (slot.ready.load() != index && matchOneAhead()) {
    }
    slot.changed.waitUntil([&] { return slot.ready.load() == index; });
  }
  if (slot.failure) std::rethrow_exception(slot.failure);
  // A guess that a chain of continued records proved wrong: matched again,
  // knowing now how the block before ended.
  if (slot.block.startsWithSecond != previousEndsJoined_) {
    match(slot.block, matcher_, previousEndsJoined_);
  }
  previousEndsJoined_ = slot.block.endsJoined;
  return &slot.block;
}

}  // namespace morfeta
