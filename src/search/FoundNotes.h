#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "search/ScannedBlock.h"

namespace morfeta {

// The notes of the archive one search found, as a bit for each record: set
// where a found note ends, and a second bit where that note is a continued
// one of two records. What a search keeps is the same whatever it finds: a
// search of every note of ten million keeps 2.5 MB, where a list of their
// numbers took 80 MB, written page by page as the search went.
class FoundNotes {
 public:
  struct Note {
    std::int64_t last;  // the note's last record
    bool continued;     // whether the record before it is its first
  };

  // No note, with room for notes ending at records 1 to `records`.
  void reset(std::int64_t records);
  // A found note, after every note found before it in record order.
  void add(std::int64_t last, bool continued) {
    const auto bit = static_cast<std::uint64_t>(last);
    ends_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    if (continued) continued_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    ++count_;
    counted_ = false;
  }
  // Found notes of a block, in one step: `hits` are among the block's own,
  // whose marks it holds.
  void add(const ScannedBlock& block, std::span<const ScannedBlock::Hit> hits);
  std::int64_t count() const { return count_; }

  // Note `index`, from 0 to count() - 1. Walking the notes in order costs a
  // short step each; a note far from the one asked for last is found
  // through the counts kept for each group of records.
  Note at(std::int64_t index) const;
  // The index of the first note that ends at `record` or after it; count()
  // when there is none.
  std::int64_t firstEndingFrom(std::int64_t record) const;
  // The last record of the last note that ends before `record`; 0 when
  // there is none.
  std::int64_t lastEndBefore(std::int64_t record) const;

 private:
  static constexpr std::size_t kGroupWords = 64;  // 4096 records

  // Counts the notes before each group, once after the notes changed.
  void countGroups() const;
  // The record of note `index`, found from the group counts.
  std::int64_t seek(std::int64_t index) const;
  // The next note's last record after `record`, which one ends at.
  std::int64_t nextEndAfter(std::int64_t record) const;

  std::vector<std::uint64_t> ends_;
  std::vector<std::uint64_t> continued_;
  std::int64_t count_ = 0;
  mutable std::vector<std::int64_t> before_;  // notes before each group
  mutable bool counted_ = false;
  // The note asked for last, from which the next is a step away.
  mutable std::int64_t lastIndex_ = -1;
  mutable std::int64_t lastRecord_ = 0;
};

}  // namespace morfeta
