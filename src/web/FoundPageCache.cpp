#include "web/FoundPageCache.h"

#include <sys/stat.h>

#include "archive/JournalFile.h"
#include "search/QueryMatcher.h"

namespace morfeta {
namespace {

void appendIdentity(std::string& key, const struct stat& info) {
  key += std::to_string(info.st_dev) + ' ' + std::to_string(info.st_ino) + ' ' +
         std::to_string(info.st_size) + ' ' + std::to_string(info.st_mtim.tv_sec) + '.' +
         std::to_string(info.st_mtim.tv_nsec) + ' ';
}

// What tells the archive's state and the search asked for, as one text;
// empty when the record file cannot be looked at (then nothing is kept). A
// file's time of change may stay the same over two changes close together,
// but every change also grows the journal.
std::string searchKeyOf(const OpenArchive& archive, const std::vector<std::string>& chain) {
  struct stat records {};
  if (archive.records.isOpen() && ::stat(archive.records.file().c_str(), &records) != 0) return {};
  struct stat journal {};
  if (::stat(journalFilePath(archive.directory).c_str(), &journal) != 0) journal = {};
  std::string key = std::to_string(archive.descriptor.noteCount) + ' ';
  appendIdentity(key, records);
  appendIdentity(key, journal);
  for (const std::string& expression : chain) {
    key += '\0';
    key += expression;
  }
  return key;
}

std::string pageKeyOf(const std::string& searchKey, std::int64_t page) {
  return searchKey.empty() ? std::string() : std::to_string(page) + ' ' + searchKey;
}

}  // namespace

FoundPage FoundPageCache::pageOf(const OpenArchive& archive, const std::vector<std::string>& chain,
                                 const std::vector<Query>& queries, std::int64_t page) {
  const std::string searchKey = searchKeyOf(archive, chain);
  const std::string key = pageKeyOf(searchKey, page);
  {
    std::unique_lock lock(mutex_);
    if (!key.empty()) {
      if (auto cached = pages_.find(key)) return std::move(*cached);
    }
    searchEnded_.wait(lock, [this] { return searching_ < kSearches; });
    if (!key.empty()) {
      if (auto cached = pages_.find(key)) return std::move(*cached);
    }
    ++searching_;
  }
  struct Turn {
    FoundPageCache& cache;
    ~Turn() {
      std::lock_guard lock(cache.mutex_);
      --cache.searching_;
      cache.searchEnded_.notify_all();
    }
  } turn{*this};
  // A refinement within a result is searched whole, chain and all; only
  // the page's notes are kept.
  FoundPage searched = searchesTheArchive(queries)
                           ? pageFromTally(archive, searchKey, queries.back(), page)
                           : searchPage(archive, queries, page);
  if (key.empty()) return searched;
  std::lock_guard lock(mutex_);
  pages_.keep(key, searched);
  return searched;
}

FoundPage FoundPageCache::pageFromTally(const OpenArchive& archive, const std::string& searchKey,
                                        const Query& query, std::int64_t page) {
  std::shared_ptr<const FoundTally> tally;
  if (!searchKey.empty()) {
    std::lock_guard lock(mutex_);
    tally = tallies_.find(searchKey).value_or(nullptr);
  }
  if (!tally) {
    tally = std::make_shared<const FoundTally>(
        tallyFoundNotes(archive.records, archive.descriptor.noteCount, QueryMatcher(query)));
    if (!searchKey.empty()) {
      std::lock_guard lock(mutex_);
      tallies_.keep(searchKey, tally);
    }
  }
  return tallyPage(archive, *tally, query, page);
}

}  // namespace morfeta
