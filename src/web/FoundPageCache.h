#pragma once
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "search/FoundCount.h"
#include "web/NotePages.h"
#include "web/RecentlyAsked.h"

namespace morfeta {

// The pages of searches made last, so that many clients asking for the same
// page (a bookmark, the first page of a common search) are answered without
// a scan each; and the tallies of the searches of the archive made last, a
// few KB each, so that another page of one reads only the blocks that hold
// it. Both are kept under what tells the archive's state: the count and the
// record file's identity, size and time of change, so that a note added or
// changed by anyone makes a new search. At most kSearches searches run at
// once, each on the scan's threads, so that a crowd of clients neither
// multiplies the scan's memory nor makes the same search many times: one
// waiting for its turn looks in the cache again first.
class FoundPageCache {
 public:
  static constexpr std::size_t kPages = 256;
  static constexpr std::size_t kTallies = 32;
  static constexpr int kSearches = 2;

  // The page from the cache, or searched and kept.
  FoundPage pageOf(const OpenArchive& archive, const std::vector<std::string>& chain,
                   const std::vector<Query>& queries, std::int64_t page);

 private:
  // The page of a search of the archive, from its tally, kept or made.
  FoundPage pageFromTally(const OpenArchive& archive, const std::string& searchKey,
                          const Query& query, std::int64_t page);

  std::mutex mutex_;
  std::condition_variable searchEnded_;
  int searching_ = 0;
  RecentlyAsked<FoundPage, kPages> pages_;
  RecentlyAsked<std::shared_ptr<const FoundTally>, kTallies> tallies_;
};

}  // namespace morfeta
