#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "archive/RecordFile.h"
#include "search/QueryMatcher.h"

namespace morfeta {

// What a search of records 1 to `noteCount` found, block by block of the
// scan: how many notes each block gives and how it starts. A few bytes a
// block, it tells the count and where the n-th found note lies, so that a
// page of the result is read from the blocks that hold it and no result is
// kept.
class FoundTally {
 public:
  std::int64_t noteCount() const { return noteCount_; }
  std::int64_t total() const { return before_.back(); }

  // The found notes from the `skip`-th (from 0) on, at most `wanted` of
  // them, each given to `take(position, examined)` in record order, as
  // scanRecords gives them; `matcher` is the query of the tally. Only the
  // blocks that hold them are read, on several threads when they are many.
  // A failure to read is thrown, the first in record order.
  using TakeFound = std::function<void(std::int64_t position, std::string_view examined)>;
  void listFound(const RecordFile& records, const QueryMatcher& matcher, std::int64_t skip,
                 std::int64_t wanted, const TakeFound& take) const;

 private:
  friend FoundTally tallyFoundNotes(const RecordFile&, std::int64_t, const QueryMatcher&);

  std::int64_t noteCount_ = 0;
  // The notes found before each block, and after the last one.
  std::vector<std::int64_t> before_{0};
  // Whether each block's first record is the second of a note of the block
  // before.
  std::vector<bool> startsWithSecond_;
};

// The tally of what `matcher` finds in the notes of records 1 to
// `noteCount`: each thread counts the blocks it matches, with no hand-off
// in record order and no look at what a listing would draw. A failure to
// read is thrown, the first in record order.
FoundTally tallyFoundNotes(const RecordFile& records, std::int64_t noteCount,
                           const QueryMatcher& matcher);

// How many notes scanRecords would give: the tally's total.
std::int64_t countFoundNotes(const RecordFile& records, std::int64_t noteCount,
                             const QueryMatcher& matcher);

}  // namespace morfeta
