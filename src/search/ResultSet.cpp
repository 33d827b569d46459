/*
 * Gathers what a search finds, as marks or as texts, and turns it into the numbered result that is
 * read back later. A start call picks the form, the append and keep calls fill the running side in
 * order, and publish() makes it the result. Reading walks from the latest search within a result
 * down to the base, whose text comes from a kept string, a copy or the record file.
 */
#include "search/ResultSet.h"

#include <algorithm>
#include <cstdint>

#include "base/NumberText.h"
#include "search/FoundEntry.h"

namespace morfeta {
namespace {

// Records read at once by the read ahead, at most.
constexpr std::int64_t kAheadRecords = 4096;

}  // namespace

void ResultSet::startArchiveNotes(const RecordFile& records, std::int64_t noteCount) {
  running_ = Kept::ArchiveNotes;
  runningCount_ = 0;
  runningSource_ = records.isOpen() ? records.reader() : RecordFile();
  runningNotes_.reset(noteCount);
}

void ResultSet::startWithinPrevious() {
  running_ = Kept::Places;
  runningCount_ = 0;
  runningNotes_.reset(publishedCount_);
}

void ResultSet::appendNote(std::int64_t position, bool continued) {
  ++runningCount_;
  runningNotes_.add(position, continued);
}

void ResultSet::appendEntry(std::string text) {
  running_ = Kept::Texts;
  const auto slot = static_cast<std::size_t>(runningCount_++);
  if (slot < texts_.size()) {
    texts_[slot] = std::move(text);
  } else {
    texts_.push_back(std::move(text));
  }
}

void ResultSet::keep(std::int64_t position, std::string_view examined) {
  switch (running_) {
    case Kept::ArchiveNotes:
      // A note here is one record or two, so text longer than one record marks it as continued.
      return appendNote(position, examined.size() > kRecordLength);
    case Kept::Places:
      return appendNote(position, false);
    case Kept::Texts:
      return appendEntry(foundEntry(position, examined));
  }
}

void ResultSet::keepNotes(const ScannedBlock& block, std::span<const ScannedBlock::Hit> hits) {
  runningNotes_.add(block, hits);
  runningCount_ += static_cast<std::int64_t>(hits.size());
}

void ResultSet::readAhead(std::int64_t first) const {
  aheadFirst_ = first;
  // The window ends with the last note ending before the limit, not at the limit: from record 101
  // with that note ending at 4000, 3900 records are read.
  aheadCount_ = notes_.lastEndBefore(first + kAheadRecords) - first + 1;
  ahead_.clear();
  source_.readBlock(aheadFirst_, aheadCount_, ahead_);
}

void ResultSet::writeBaseEntry(std::int64_t index, std::string& entry) const {
  const auto slot = static_cast<std::size_t>(index - 1);
  if (!baseAreNotes_) {
    entry += texts_[slot];
    return;
  }
  // Looked up before the file, whose records may have been rewritten since the copy was taken.
  if (const auto copy = copies_.find(slot); copy != copies_.end()) {
    entry += copy->second;
    return;
  }
  const FoundNotes::Note note = notes_.at(index - 1);
  const std::int64_t records = note.continued ? 2 : 1;
  const std::int64_t first = note.last - records + 1;
  // Both ends of the note must lie in the window. A continued note ending at record 120 starts at
  // 119; with the window starting at 101, its text is 18 records in.
  if (first < aheadFirst_ || note.last >= aheadFirst_ + aheadCount_) readAhead(first);
  const auto offset = static_cast<std::size_t>(first - aheadFirst_) * kRecordLength;
  const std::size_t from = entry.size();
  entry.resize(from + kEntryNumberWidth);
  writeFourDigitNumber(note.last, entry.data() + from);
  entry.back() = ' ';
  entry.append(ahead_, offset, static_cast<std::size_t>(records) * kRecordLength);
}

void ResultSet::writeEntry(std::int64_t index, std::string& entry) const {
  entry.clear();
  // The places down the searches within a result, each the number of the
  // entry below, then the entry at the base.
  for (auto level = places_.size(); level-- > 0;) {
    // A mark's `last` is a place in the result below. With two levels, entry 2 may lead to place 5
    // and that to base entry 9: 5 and 9 are written in front, then the base entry.
    const std::int64_t below = places_[level].at(index - 1).last;
    const std::size_t from = entry.size();
    entry.resize(from + kEntryNumberWidth);
    writeFourDigitNumber(below, entry.data() + from);
    entry.back() = ' ';
    index = below;
  }
  writeBaseEntry(index, entry);
}

std::string ResultSet::entryAt(std::int64_t index) const {
  std::string entry;
  writeEntry(index, entry);
  return entry;
}

void ResultSet::publish() {
  switch (running_) {
    case Kept::ArchiveNotes:
      baseAreNotes_ = true;
      std::swap(notes_, runningNotes_);
      runningNotes_.reset(0);
      source_ = std::move(runningSource_);
      runningSource_ = RecordFile();
      texts_ = {};
      places_.clear();
      copies_.clear();
      break;
    case Kept::Places:
      // The base, its source and its copies stay, since the new places still lead down to them.
      places_.push_back(std::move(runningNotes_));
      runningNotes_ = FoundNotes();
      break;
    case Kept::Texts:
      baseAreNotes_ = false;
      // appendEntry() reuses strings already there, so a shorter result must cut off those past
      // its count.
      texts_.resize(static_cast<std::size_t>(runningCount_));
      notes_.reset(0);
      places_.clear();
      copies_.clear();
      source_.close();
      break;
  }
  publishedCount_ = runningCount_;
  running_ = Kept::Texts;
  // Empties the window, so the next note read from the file refills it instead of taking records
  // read for an earlier result.
  aheadCount_ = 0;
}

void ResultSet::keepTextsOf(std::int64_t first, std::int64_t count) {
  if (!baseAreNotes_ || count <= 0) return;
  const std::int64_t last = first + count - 1;
  // The notes are in record order: those ending at `first` or later, up to
  // the first that starts after `last`.
  std::string entry;
  for (std::int64_t slot = notes_.firstEndingFrom(first); slot < notes_.count(); ++slot) {
    const FoundNotes::Note note = notes_.at(slot);
    // A continued note also shows the record before its last. When records 10 and 11 are to be
    // written, one ending at 12 is still copied if continued, as it starts at 11.
    if ((note.continued ? note.last - 1 : note.last) > last) break;
    const auto key = static_cast<std::size_t>(slot);
    if (copies_.contains(key)) continue;
    entry.clear();
    writeBaseEntry(slot + 1, entry);
    copies_.emplace(key, entry);
  }
}

}  // namespace morfeta
