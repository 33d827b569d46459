#include "search/BlockPipeline.h"

#include <algorithm>
#include <system_error>

#include "search/ScanThreads.h"

namespace morfeta {

BlockPipeline::BlockPipeline(const RecordFile& records, std::int64_t noteCount,
                             QueryMatcher& matcher, const BlockLister* lister)
    : records_(records),
      noteCount_(std::max<std::int64_t>(noteCount, 0)),
      matcher_(matcher),
      lister_(lister),
      blockCount_((noteCount_ + kBlockRecords - 1) / kBlockRecords) {
  const std::size_t threads = scanThreadsFor(noteCount_);
  slots_.resize(std::max<std::size_t>(1, 2 * threads));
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
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  slotFree_.notify_all();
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
  if (lister_ == nullptr) {
    block.testPlainRecords();
    return;
  }
  block.listed.clear();
  lister_->list(block, block.listed);
}

void BlockPipeline::work(QueryMatcher matcher) {
  const auto slotCount = static_cast<std::int64_t>(slots_.size());
  for (;;) {
    std::int64_t index = 0;
    {
      std::unique_lock lock(mutex_);
      slotFree_.wait(lock, [&] {
        return stopping_ || toScan_ >= blockCount_ || toScan_ < released_ + slotCount;
      });
      if (stopping_ || toScan_ >= blockCount_) return;
      index = toScan_++;
    }
    Slot& slot = slots_[static_cast<std::size_t>(index % slotCount)];
    fill(slot, index, matcher, true);
    {
      std::lock_guard lock(mutex_);
      slot.ready = index;
    }
    blockReady_.notify_one();
  }
}

const ScannedBlock* BlockPipeline::next() {
  if (handedOut_ > 0 && !threads_.empty()) {
    {
      std::lock_guard lock(mutex_);
      released_ = handedOut_;
    }
    slotFree_.notify_one();
  }
  if (handedOut_ == blockCount_) return nullptr;
  const std::int64_t index = handedOut_++;
  Slot& slot = slots_[static_cast<std::size_t>(index % static_cast<std::int64_t>(slots_.size()))];
  if (threads_.empty()) {
    fill(slot, index, matcher_, false);
  } else {
    std::unique_lock lock(mutex_);
    blockReady_.wait(lock, [&] { return slot.ready == index; });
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
