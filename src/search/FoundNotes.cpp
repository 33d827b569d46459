/*
 * Keeps a search's found notes as bits, one per record, set where a note ends, with a second set
 * of bits for continued notes. Adding copies marks from matched blocks; lookups turn a place in
 * the result into a record and back by counting bits. Totals per group of words shorten that
 * counting and are rebuilt at the first lookup that needs them after an addition.
 */
#include "search/FoundNotes.h"

#include <algorithm>
#include <bit>

namespace morfeta {
namespace {

// The place, from 0, of the `nth` set bit of `word`, which has more.
int nthSetBit(std::uint64_t word, std::int64_t nth) {
  // Each step clears the lowest set bit: for binary 10110 and `nth` 1, 10100 is left and the
  // answer is 2.
  for (; nth > 0; --nth) word &= word - 1;
  return std::countr_zero(word);
}

}  // namespace

void FoundNotes::reset(std::int64_t records) {
  // Bit 0 belongs to no record, so 64 records need bit 64 and thus a second word.
  const std::size_t words = static_cast<std::size_t>(std::max<std::int64_t>(records, 0)) / 64 + 1;
  ends_.assign(words, 0);
  continued_.assign(words, 0);
  count_ = 0;
  counted_ = false;
  lastIndex_ = -1;
}

void FoundNotes::add(const ScannedBlock& block, std::span<const ScannedBlock::Hit> hits) {
  if (hits.empty()) return;
  // The block's marks from the first note's to the last's, a word at a time.
  const std::int64_t low = hits.front().position;
  const std::int64_t high = hits.back().position;
  // The block's marks start at its own first word, so file word numbers are shifted by this.
  const auto from = static_cast<std::size_t>(block.marksFrom / 64);
  for (auto word = static_cast<std::size_t>(low / 64); word <= static_cast<std::size_t>(high / 64);
       ++word) {
    std::uint64_t mask = ~std::uint64_t{0};
    // For notes from 70 to 75, word 1 keeps bits 6 to 11. Marks outside the run are left out, as
    // they may belong to notes not given here.
    if (word == static_cast<std::size_t>(low / 64)) mask &= mask << (low % 64);
    if (word == static_cast<std::size_t>(high / 64)) mask &= ~std::uint64_t{0} >> (63 - high % 64);
    ends_[word] |= block.foundEnds[word - from] & mask;
    continued_[word] |= block.continuedEnds[word - from] & mask;
  }
  // Counts hits, not new bits, so no hit may be added twice.
  count_ += static_cast<std::int64_t>(hits.size());
  counted_ = false;
}

void FoundNotes::countGroups() const {
  if (counted_) return;
  before_.clear();
  std::int64_t notes = 0;
  for (std::size_t word = 0; word < ends_.size(); ++word) {
    if (word % kGroupWords == 0) before_.push_back(notes);
    notes += std::popcount(ends_[word]);
  }
  counted_ = true;
}

// `index` must be from 0 to below the count: the loop ends only on finding the note.
std::int64_t FoundNotes::seek(std::int64_t index) const {
  countGroups();
  // The last group with at most `index` notes before it holds the note.
  const auto group = std::upper_bound(before_.begin(), before_.end(), index) - before_.begin() - 1;
  std::int64_t left = index - before_[static_cast<std::size_t>(group)];
  for (std::size_t word = static_cast<std::size_t>(group) * kGroupWords;; ++word) {
    const int here = std::popcount(ends_[word]);
    if (left < here) return static_cast<std::int64_t>(word * 64) + nthSetBit(ends_[word], left);
    left -= here;
  }
}

// A later note must exist, since the search has no other end.
std::int64_t FoundNotes::nextEndAfter(std::int64_t record) const {
  auto word = static_cast<std::size_t>(record + 1) / 64;
  std::uint64_t bits = ends_[word] & (~std::uint64_t{0} << ((record + 1) % 64));
  while (bits == 0) bits = ends_[++word];
  return static_cast<std::int64_t>(word * 64) + std::countr_zero(bits);
}

FoundNotes::Note FoundNotes::at(std::int64_t index) const {
  // A note a few places after the one asked for last is reached by steps
  // from it, as walking the notes of a result within this one does.
  constexpr std::int64_t kMostSteps = 64;
  std::int64_t record = lastRecord_;
  // The remembered place survives additions, which holds as long as notes are added in rising
  // record order.
  if (lastIndex_ >= 0 && index >= lastIndex_ && index - lastIndex_ <= kMostSteps) {
    for (std::int64_t step = lastIndex_; step < index; ++step) record = nextEndAfter(record);
  } else {
    record = seek(index);
  }
  lastIndex_ = index;
  lastRecord_ = record;
  const auto bit = static_cast<std::uint64_t>(record);
  return {record, ((continued_[bit / 64] >> (bit % 64)) & 1) != 0};
}

// The number of notes ending before `record`, which is also the place of the first ending at or
// after it. For record 70, bits 0 to 5 of word 1 are counted on top of the words before; past the
// last word it is the full count.
std::int64_t FoundNotes::firstEndingFrom(std::int64_t record) const {
  if (record <= 0) return 0;
  const auto word = static_cast<std::size_t>(record) / 64;
  if (word >= ends_.size()) return count_;
  countGroups();
  const std::size_t group = word / kGroupWords;
  std::int64_t notes = before_[group];
  for (std::size_t w = group * kGroupWords; w < word; ++w) notes += std::popcount(ends_[w]);
  const std::uint64_t below = (std::uint64_t{1} << (record % 64)) - 1;
  return notes + std::popcount(ends_[word] & below);
}

// The search goes down from just below `record`, or from the last word when `record` lies past the
// bits; 0 means that no note ends before it.
std::int64_t FoundNotes::lastEndBefore(std::int64_t record) const {
  std::int64_t word =
      std::min(record, static_cast<std::int64_t>(ends_.size()) * 64) / 64;  // holds `record`
  std::uint64_t bits =
      static_cast<std::size_t>(word) < ends_.size()
          ? ends_[static_cast<std::size_t>(word)] & ((std::uint64_t{1} << (record % 64)) - 1)
          : 0;
  while (bits == 0) {
    if (--word < 0) return 0;
    bits = ends_[static_cast<std::size_t>(word)];
  }
  return word * 64 + 63 - std::countl_zero(bits);
}

}  // namespace morfeta
