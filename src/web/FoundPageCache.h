#pragma once
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "web/NotePages.h"

namespace morfeta {

// The pages of searches made last, so that many clients asking for the same
// page (a bookmark, the first page of a common search) are answered without
// a scan each. A page is kept under its chain, its number and what tells
// the archive's state: the count and the record file's identity, size and
// time of change, so that a note added or changed by anyone makes a new
// search. At most kPages pages are kept, the least recently asked let go.
// At most kSearches searches run at once, each on the scan's threads, so
// that a crowd of clients neither multiplies the scan's memory nor makes
// the same search many times: one waiting for its turn looks in the cache
// again first.
class FoundPageCache {
 public:
  static constexpr std::size_t kPages = 256;
  static constexpr int kSearches = 2;

  // The page from the cache, or searched and kept.
  FoundPage pageOf(const OpenArchive& archive, const std::vector<std::string>& chain,
                   const std::vector<Query>& queries, std::int64_t page);

 private:
  std::optional<FoundPage> kept(const std::string& key);

  std::mutex mutex_;
  std::condition_variable searchEnded_;
  int searching_ = 0;
  std::list<std::pair<std::string, FoundPage>> pages_;  // most recently asked first
  std::unordered_map<std::string, std::list<std::pair<std::string, FoundPage>>::iterator> index_;
};

}  // namespace morfeta
