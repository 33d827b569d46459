#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace morfeta {

// The notes found by the last completed search, as copies of the texts the
// search listed. Entries are numbered from 1. There is no fixed cap: a
// result keeps every found entry.
class ResultSet {
 public:
  // Before each prompt: the next search appends from entry 1 again.
  void resetRunningCount() { runningCount_ = 0; }
  // Stores `text` as entry runningCount + 1. During a search within the
  // previous result the entry replaced has always been read already.
  void appendEntry(std::string text) {
    ++runningCount_;
    if (static_cast<std::size_t>(runningCount_) <= entries_.size()) {
      entries_[static_cast<std::size_t>(runningCount_ - 1)] = std::move(text);
    } else {
      entries_.push_back(std::move(text));
    }
  }
  // Entry `index` (1 to the published count).
  const std::string& entryAt(std::int64_t index) const {
    return entries_[static_cast<std::size_t>(index - 1)];
  }
  // The published count as the count text gives it; 0 before any search.
  std::int64_t previousCount() const { return publishedCount_; }
  // Entries past the new count are never read again, so they are let go.
  void publish() {
    entries_.resize(static_cast<std::size_t>(runningCount_));
    publishedCount_ = runningCount_;
  }
  std::int64_t browsingCount() const { return publishedCount_; }
  std::int64_t runningCount() const { return runningCount_; }

 private:
  std::vector<std::string> entries_;
  std::int64_t runningCount_ = 0;
  std::int64_t publishedCount_ = 0;
};

}  // namespace morfeta
