#include "search/ResultSet.h"

#include <algorithm>
#include <cstdint>

#include "search/FoundEntry.h"

namespace morfeta {
namespace {

// Records read at once by the read ahead, at most.
constexpr std::int64_t kAheadRecords = 4096;

template <typename Entry>
void storeAt(std::vector<Entry>& entries, std::int64_t index, Entry entry) {
  const auto slot = static_cast<std::size_t>(index - 1);
  if (slot < entries.size()) {
    entries[slot] = std::move(entry);
  } else {
    entries.push_back(std::move(entry));
  }
}

}  // namespace

void ResultSet::startArchiveNotes(const RecordFile& records, std::int64_t noteCount) {
  runningAreNotes_ = true;
  runningCount_ = 0;
  runningSource_ = records.isOpen() ? records.reader() : RecordFile();
  runningNotes_.reset(noteCount);
}

void ResultSet::appendNote(std::int64_t position, bool continued) {
  ++runningCount_;
  runningNotes_.add(position, continued);
}

void ResultSet::appendEntry(std::string text) {
  runningAreNotes_ = false;
  ++runningCount_;
  storeAt(texts_, runningCount_, std::move(text));
}

void ResultSet::keep(std::int64_t position, std::string_view examined) {
  if (runningAreNotes_) {
    appendNote(position, examined.size() > kRecordLength);
  } else {
    appendEntry(foundEntry(position, examined));
  }
}

void ResultSet::keepNotes(const ScannedBlock& block, std::span<const ScannedBlock::Hit> hits) {
  runningNotes_.add(block, hits);
  runningCount_ += static_cast<std::int64_t>(hits.size());
}

void ResultSet::readAhead(std::int64_t first) const {
  aheadFirst_ = first;
  aheadCount_ = notes_.lastEndBefore(first + kAheadRecords) - first + 1;
  ahead_.clear();
  source_.readBlock(aheadFirst_, aheadCount_, ahead_);
}

std::string ResultSet::noteEntry(std::size_t slot) const {
  if (const auto copy = copies_.find(slot); copy != copies_.end()) return copy->second;
  const FoundNotes::Note note = notes_.at(static_cast<std::int64_t>(slot));
  const std::int64_t records = note.continued ? 2 : 1;
  const std::int64_t first = note.last - records + 1;
  if (first < aheadFirst_ || note.last >= aheadFirst_ + aheadCount_) readAhead(first);
  const auto offset = static_cast<std::size_t>(first - aheadFirst_) * kRecordLength;
  return foundEntry(note.last, std::string_view(ahead_).substr(
                                   offset, static_cast<std::size_t>(records) * kRecordLength));
}

std::string ResultSet::entryAt(std::int64_t index) const {
  const auto slot = static_cast<std::size_t>(index - 1);
  return publishedAreNotes_ ? noteEntry(slot) : texts_[slot];
}

void ResultSet::publish() {
  publishedAreNotes_ = runningAreNotes_;
  copies_.clear();
  if (publishedAreNotes_) {
    std::swap(notes_, runningNotes_);
    source_ = std::move(runningSource_);
    runningSource_ = RecordFile();
    texts_ = {};
  } else {
    texts_.resize(static_cast<std::size_t>(runningCount_));
    notes_.reset(0);
    source_.close();
  }
  runningNotes_.reset(0);
  publishedCount_ = runningCount_;
  runningAreNotes_ = false;
  aheadCount_ = 0;
}

void ResultSet::keepTextsOf(std::int64_t first, std::int64_t count) {
  if (!publishedAreNotes_ || count <= 0) return;
  const std::int64_t last = first + count - 1;
  // The notes are in record order: those ending at `first` or later, up to
  // the first that starts after `last`.
  for (std::int64_t slot = notes_.firstEndingFrom(first); slot < publishedCount_; ++slot) {
    const FoundNotes::Note note = notes_.at(slot);
    if ((note.continued ? note.last - 1 : note.last) > last) break;
    const auto key = static_cast<std::size_t>(slot);
    if (!copies_.contains(key)) copies_.emplace(key, noteEntry(key));
  }
}

}  // namespace morfeta
