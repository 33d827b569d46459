#include "search/FoundCount.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "search/BlockPipeline.h"
#include "search/ScanThreads.h"
#include "search/ScannedBlock.h"

namespace morfeta {
namespace {

// What a thread learnt of one block, matched on the guess of how it starts.
struct BlockTally {
  std::int64_t found = 0;
  bool startsWithSecond = false;
  bool endsJoined = false;
  std::exception_ptr failure;
};

class BlockCounter {
 public:
  BlockCounter(const RecordFile& records, std::int64_t noteCount)
      : records_(records),
        noteCount_(noteCount),
        tallies_(static_cast<std::size_t>((noteCount + kBlockRecords - 1) / kBlockRecords)) {}

  void work(BlockTaker& taker, QueryMatcher matcher) {
    ScannedBlock block;
    for (std::int64_t index = 0; taker.take(index);) {
      BlockTally& tally = tallies_[static_cast<std::size_t>(index)];
      try {
        read(block, index);
        block.match(matcher, noteCount_, block.startsWithSecond);
        tally.found = static_cast<std::int64_t>(block.hits.size());
        tally.startsWithSecond = block.startsWithSecond;
        tally.endsJoined = block.endsJoined;
      } catch (...) {
        tally.failure = std::current_exception();
      }
    }
  }

  // The tallies in record order; a block whose guess a chain of continued
  // records proved wrong is matched again, knowing how the one before ended.
  std::int64_t total(QueryMatcher& matcher) {
    std::int64_t found = 0;
    bool previousEndsJoined = false;
    ScannedBlock block;
    for (std::int64_t index = 0; index < blockCount(); ++index) {
      BlockTally& tally = tallies_[static_cast<std::size_t>(index)];
      if (tally.failure) std::rethrow_exception(tally.failure);
      if (tally.startsWithSecond != previousEndsJoined) {
        read(block, index);
        block.match(matcher, noteCount_, previousEndsJoined);
        tally.found = static_cast<std::int64_t>(block.hits.size());
        tally.endsJoined = block.endsJoined;
      }
      found += tally.found;
      previousEndsJoined = tally.endsJoined;
    }
    return found;
  }

 private:
  static constexpr std::int64_t kBlockRecords = BlockPipeline::kBlockRecords;

  std::int64_t blockCount() const { return static_cast<std::int64_t>(tallies_.size()); }
  void read(ScannedBlock& block, std::int64_t index) {
    const std::int64_t first = 1 + index * kBlockRecords;
    block.read(records_, noteCount_, first, std::min(kBlockRecords, noteCount_ - first + 1));
  }

  const RecordFile& records_;
  std::int64_t noteCount_;
  std::vector<BlockTally> tallies_;
};

}  // namespace

std::int64_t countFoundNotes(const RecordFile& records, std::int64_t noteCount,
                             const QueryMatcher& matcher) {
  const std::int64_t notes = std::max<std::int64_t>(noteCount, 0);
  BlockCounter counter(records, notes);
  shareOutBlocks(notes, (notes + BlockPipeline::kBlockRecords - 1) / BlockPipeline::kBlockRecords,
                 [&](BlockTaker& taker) { counter.work(taker, matcher); });
  QueryMatcher inOrder = matcher;
  return counter.total(inOrder);
}

}  // namespace morfeta
