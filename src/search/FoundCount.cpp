/*
 * Counts the notes a query finds, then lists any stretch of them. Threads first match blocks in
 * whatever order they take them, each on a guess of how its block starts, and leave one tally per
 * block. A single pass in record order then corrects wrong guesses and turns the tallies into
 * running totals. A listing searches those totals for the blocks it needs, matches just these
 * again from their recorded starts, and hands out the notes from the caller's thread.
 */
#include "search/FoundCount.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "search/BlockPipeline.h"
#include "search/ScanThreads.h"
#include "search/ScannedBlock.h"

namespace morfeta {
namespace {

constexpr std::int64_t kBlockRecords = BlockPipeline::kBlockRecords;

// Rounds up, so that a last, partly filled block counts too: 4096 notes make one block, 4097 make
// two, 0 make none.
std::int64_t blocksOf(std::int64_t noteCount) {
  return (noteCount + kBlockRecords - 1) / kBlockRecords;
}

void readBlock(ScannedBlock& block, const RecordFile& records, std::int64_t noteCount,
               std::int64_t index) {
  // Records are numbered from 1. With 5000 notes, block 1 starts at record 4097 and is cut to the
  // 904 that remain.
  const std::int64_t first = 1 + index * kBlockRecords;
  block.read(records, noteCount, first, std::min(kBlockRecords, noteCount - first + 1));
}

// What a thread learnt of one block, matched on the guess of how it starts.
struct BlockTally {
  std::int64_t found = 0;
  bool startsWithSecond = false;
  bool endsJoined = false;
  std::exception_ptr failure;
};

// The tallies get their full size at construction and are never resized, so threads may fill
// different elements without a lock.
class BlockCounter {
 public:
  BlockCounter(const RecordFile& records, std::int64_t noteCount)
      : records_(records),
        noteCount_(noteCount),
        tallies_(static_cast<std::size_t>(blocksOf(noteCount))) {}

  void work(BlockTaker& taker, QueryMatcher matcher) {
    ScannedBlock block;
    for (std::int64_t index = 0; taker.take(index);) {
      BlockTally& tally = tallies_[static_cast<std::size_t>(index)];
      try {
        readBlock(block, records_, noteCount_, index);
        // The block before may still be unmatched, so the block's own guess stands in for how that
        // one ended.
        block.match(matcher, noteCount_, block.startsWithSecond);
        tally.found = static_cast<std::int64_t>(block.hits.size());
        tally.startsWithSecond = block.startsWithSecond;
        tally.endsJoined = block.endsJoined;
      } catch (...) {
        // Kept with its block rather than thrown from the thread, so that the pass in record order
        // meets the earliest failure first.
        tally.failure = std::current_exception();
      }
    }
  }

  // The tallies in record order; a block whose guess a chain of continued
  // records proved wrong is matched again, knowing how the one before ended.
  void total(QueryMatcher& matcher, std::vector<std::int64_t>& before,
             std::vector<bool>& startsWithSecond) {
    // The leading 0 makes this one longer than the number of blocks: blocks with 3, 0 and 5 found
    // notes give 0, 3, 3, 8. The last element is the total, even with no blocks.
    before.assign(1, 0);
    before.reserve(tallies_.size() + 1);
    startsWithSecond.reserve(tallies_.size());
    bool previousEndsJoined = false;
    ScannedBlock block;
    for (std::size_t index = 0; index < tallies_.size(); ++index) {
      BlockTally& tally = tallies_[index];
      if (tally.failure) std::rethrow_exception(tally.failure);
      // Matching again can also change how this block ends, so its new ending is what the next
      // block is compared with. A correction may thus run through several blocks, which is why
      // this pass can't be split among threads.
      if (tally.startsWithSecond != previousEndsJoined) {
        readBlock(block, records_, noteCount_, static_cast<std::int64_t>(index));
        block.match(matcher, noteCount_, previousEndsJoined);
        tally.found = static_cast<std::int64_t>(block.hits.size());
        tally.endsJoined = block.endsJoined;
      }
      // The true start is stored, not the guess, so a later listing matches each block right the
      // first time.
      startsWithSecond.push_back(previousEndsJoined);
      before.push_back(before.back() + tally.found);
      previousEndsJoined = tally.endsJoined;
    }
  }

 private:
  const RecordFile& records_;
  std::int64_t noteCount_;
  std::vector<BlockTally> tallies_;
};

// The found notes a block gives to a page, copied out of its buffer.
struct BlockNotes {
  // The range runs from `from` up to but not including `to`. The texts are owned strings because
  // the thread reads its next block into the same buffer.
  std::int64_t index = 0;
  std::int64_t from = 0;  // among the block's found notes
  std::int64_t to = 0;
  std::vector<std::pair<std::int64_t, std::string>> notes;
  std::exception_ptr failure;
};

}  // namespace

FoundTally tallyFoundNotes(const RecordFile& records, std::int64_t noteCount,
                           const QueryMatcher& matcher) {
  FoundTally tally;
  // Must be set before the counter is made, which sizes its tallies by it; a negative count
  // becomes 0.
  tally.noteCount_ = std::max<std::int64_t>(noteCount, 0);
  BlockCounter counter(records, tally.noteCount_);
  shareOutBlocks(tally.noteCount_, blocksOf(tally.noteCount_),
                 [&](BlockTaker& taker) { counter.work(taker, matcher); });
  QueryMatcher inOrder = matcher;
  counter.total(inOrder, tally.before_, tally.startsWithSecond_);
  return tally;
}

std::int64_t countFoundNotes(const RecordFile& records, std::int64_t noteCount,
                             const QueryMatcher& matcher) {
  return tallyFoundNotes(records, noteCount, matcher).total();
}

void FoundTally::listFound(const RecordFile& records, const QueryMatcher& matcher,
                           std::int64_t skip, std::int64_t wanted, const TakeFound& take) const {
  skip = std::max<std::int64_t>(skip, 0);
  if (wanted <= 0 || skip >= total()) return;
  // The smaller of the two is taken before adding, so a huge `wanted` can't overflow the sum.
  const std::int64_t end = skip + std::min(wanted, total() - skip);
  // The blocks that hold found notes skip .. end - 1: from the last whose
  // notes before it are at most `skip`, those with notes of their own.
  std::vector<BlockNotes> blocks;
  const auto blockCount = static_cast<std::int64_t>(startsWithSecond_.size());
  // With totals 0, 3, 3, 8 and `skip` 3, the search gives block 2: the empty block 1 has the same
  // total before it and is passed over.
  for (auto index = static_cast<std::int64_t>(
           std::upper_bound(before_.begin(), before_.end(), skip) - before_.begin() - 1);
       index < blockCount && before_[static_cast<std::size_t>(index)] < end; ++index) {
    const std::int64_t first = before_[static_cast<std::size_t>(index)];
    const std::int64_t last = before_[static_cast<std::size_t>(index) + 1];
    if (last == first) continue;
    // Places in the whole result become places in the block. With totals 0, 3, 3, 8, `skip` 2 and
    // `wanted` 4, `end` is 6: block 0 gives its places 2 to 3 and block 2 its places 0 to 3, ends
    // excluded.
    blocks.push_back({index, std::max(skip, first) - first, std::min(end, last) - first, {}, {}});
  }
  const auto work = [&](BlockTaker& taker, QueryMatcher blockMatcher) {
    ScannedBlock block;
    for (std::int64_t k = 0; taker.take(k);) {
      BlockNotes& notes = blocks[static_cast<std::size_t>(k)];
      try {
        readBlock(block, records, noteCount_, notes.index);
        block.match(blockMatcher, noteCount_,
                    startsWithSecond_[static_cast<std::size_t>(notes.index)]);
        // The file is read anew here, so the tally's range is held to the hits this reading gives.
        const auto to = std::min(notes.to, static_cast<std::int64_t>(block.hits.size()));
        for (std::int64_t hit = notes.from; hit < to; ++hit) {
          const ScannedBlock::Hit& found = block.hits[static_cast<std::size_t>(hit)];
          notes.notes.emplace_back(found.position, std::string(block.text(found)));
        }
      } catch (...) {
        notes.failure = std::current_exception();
      }
    }
  };
  // A few blocks are read in the caller's thread: starting threads would
  // cost more than they save.
  const auto listed = static_cast<std::int64_t>(blocks.size());
  shareOutBlocks(listed * kBlockRecords, listed, [&](BlockTaker& taker) { work(taker, matcher); });
  // Calls `take` only after the sharing out is over, block by block, so it needs no lock. When a
  // block failed, the notes of those before it have already been given.
  for (const BlockNotes& notes : blocks) {
    if (notes.failure) std::rethrow_exception(notes.failure);
    for (const auto& [position, examined] : notes.notes) take(position, examined);
  }
}

}  // namespace morfeta
