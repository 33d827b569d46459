#include "web/FoundPageCache.h"

#include <sys/stat.h>

#include "archive/JournalFile.h"

namespace morfeta {
namespace {

void appendIdentity(std::string& key, const struct stat& info) {
  key += std::to_string(info.st_dev) + ' ' + std::to_string(info.st_ino) + ' ' +
         std::to_string(info.st_size) + ' ' + std::to_string(info.st_mtim.tv_sec) + '.' +
         std::to_string(info.st_mtim.tv_nsec) + ' ';
}

// What tells the archive's state and the page asked for, as one text; empty
// when the record file cannot be looked at (then nothing is kept). A file's
// time of change may stay the same over two changes close together, but
// every change also grows the journal.
std::string keyOf(const OpenArchive& archive, const std::vector<std::string>& chain,
                  std::int64_t page) {
  struct stat records {};
  if (archive.records.isOpen() && ::stat(archive.records.file().c_str(), &records) != 0) return {};
  struct stat journal {};
  if (::stat(journalFilePath(archive.directory).c_str(), &journal) != 0) journal = {};
  std::string key = std::to_string(archive.descriptor.noteCount) + ' ';
  appendIdentity(key, records);
  appendIdentity(key, journal);
  key += std::to_string(page);
  for (const std::string& expression : chain) {
    key += '\0';
    key += expression;
  }
  return key;
}

}  // namespace

std::optional<FoundPage> FoundPageCache::kept(const std::string& key) {
  const auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  pages_.splice(pages_.begin(), pages_, found->second);
  return found->second->second;
}

FoundPage FoundPageCache::pageOf(const OpenArchive& archive, const std::vector<std::string>& chain,
                                 const std::vector<Query>& queries, std::int64_t page) {
  const std::string key = keyOf(archive, chain, page);
  {
    std::unique_lock lock(mutex_);
    if (!key.empty()) {
      if (auto cached = kept(key)) return std::move(*cached);
    }
    searchEnded_.wait(lock, [this] { return searching_ < kSearches; });
    if (!key.empty()) {
      if (auto cached = kept(key)) return std::move(*cached);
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
  FoundPage searched = searchPage(archive, queries, page);
  if (key.empty()) return searched;
  std::lock_guard lock(mutex_);
  if (index_.contains(key)) return searched;
  pages_.emplace_front(key, searched);
  index_[key] = pages_.begin();
  if (pages_.size() > kPages) {
    index_.erase(pages_.back().first);
    pages_.pop_back();
  }
  return searched;
}

}  // namespace morfeta
