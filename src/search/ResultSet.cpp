#include "search/ResultSet.h"

#include <algorithm>
#include <cstdint>

#include "search/FoundEntry.h"

namespace morfeta {
namespace {

// Entries and records read at once by the read ahead, at most.
constexpr std::size_t kAheadEntries = 4096;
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
  if (records.isOpen()) source_ = records.reader();
  aheadCount_ = 0;
  // Room for every note at once, so that the list is never copied as it
  // grows; the pages that stay unused are never touched.
  notes_.reserve(static_cast<std::size_t>(std::max<std::int64_t>(noteCount, 0)));
}

void ResultSet::appendNote(std::int64_t position, bool continued) {
  ++runningCount_;
  storeAt(notes_, runningCount_, noteOf(position, continued));
  if (!copies_.empty()) copies_.erase(static_cast<std::size_t>(runningCount_ - 1));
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

void ResultSet::keepNotes(std::span<const ScannedBlock::Hit> hits) {
  // In one pass, with no look at the copies for each note: a search that
  // finds every note keeps millions.
  const auto from = static_cast<std::size_t>(runningCount_);
  const std::size_t to = from + hits.size();
  auto hit = hits.begin();
  for (std::size_t slot = from; slot < std::min(to, notes_.size()); ++slot, ++hit) {
    notes_[slot] = noteOf(*hit);
  }
  for (; hit != hits.end(); ++hit) notes_.push_back(noteOf(*hit));
  runningCount_ = static_cast<std::int64_t>(to);
  if (!copies_.empty()) {
    for (std::size_t slot = from; slot < to; ++slot) copies_.erase(slot);
  }
}

void ResultSet::readAhead(std::size_t slot, std::int64_t first) const {
  std::size_t end = slot;
  while (end + 1 < notes_.size() && end + 1 - slot < kAheadEntries &&
         lastRecordOf(end + 1) < first + kAheadRecords) {
    ++end;
  }
  aheadFirst_ = first;
  aheadCount_ = lastRecordOf(end) - first + 1;
  ahead_.clear();
  source_.readBlock(aheadFirst_, aheadCount_, ahead_);
}

std::string ResultSet::noteEntry(std::size_t slot) const {
  if (const auto copy = copies_.find(slot); copy != copies_.end()) return copy->second;
  const std::int64_t last = lastRecordOf(slot);
  const std::int64_t records = (notes_[slot] & kContinued) != 0 ? 2 : 1;
  const std::int64_t first = last - records + 1;
  if (first < aheadFirst_ || last >= aheadFirst_ + aheadCount_) readAhead(slot, first);
  const auto offset = static_cast<std::size_t>(first - aheadFirst_) * kRecordLength;
  return foundEntry(last, std::string_view(ahead_).substr(
                              offset, static_cast<std::size_t>(records) * kRecordLength));
}

std::string ResultSet::entryAt(std::int64_t index) const {
  const auto slot = static_cast<std::size_t>(index - 1);
  return publishedAreNotes_ ? noteEntry(slot) : texts_[slot];
}

void ResultSet::publish() {
  const auto count = static_cast<std::size_t>(runningCount_);
  publishedAreNotes_ = runningAreNotes_;
  if (publishedAreNotes_) {
    notes_.resize(count);
    texts_ = {};
    std::erase_if(copies_, [count](const auto& copy) { return copy.first >= count; });
  } else {
    texts_.resize(count);
    notes_ = {};
    copies_.clear();
    source_.close();
  }
  publishedCount_ = runningCount_;
  runningAreNotes_ = false;
  aheadCount_ = 0;
}

void ResultSet::keepTextsOf(std::int64_t first, std::int64_t count) {
  if (!publishedAreNotes_ || count <= 0) return;
  const std::int64_t last = first + count - 1;
  // The notes are in record order: those ending at `first` or later, up to
  // the first that starts after `last`.
  auto note = std::lower_bound(notes_.begin(), notes_.end(), first,
                               [](std::uint64_t entry, std::int64_t record) {
                                 return static_cast<std::int64_t>(entry & ~kContinued) < record;
                               });
  for (; note != notes_.end(); ++note) {
    const auto end = static_cast<std::int64_t>(*note & ~kContinued);
    const std::int64_t start = (*note & kContinued) != 0 ? end - 1 : end;
    if (start > last) break;
    const auto slot = static_cast<std::size_t>(note - notes_.begin());
    if (!copies_.contains(slot)) copies_.emplace(slot, noteEntry(slot));
  }
}

}  // namespace morfeta
