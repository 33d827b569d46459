#include "search/ScannedBlock.h"

#include <algorithm>

#include "search/PlainRecords.h"

namespace morfeta {
namespace {

constexpr std::size_t kRecordBytes = kRecordLength;

}  // namespace

void ScannedBlock::read(const RecordFile& records, std::int64_t noteCount, std::int64_t firstRecord,
                        std::int64_t recordCount) {
  first = firstRecord;
  count = recordCount;
  const std::int64_t from = first > 1 ? first - 1 : first;
  const std::int64_t to = std::min(noteCount, first + count);  // inclusive
  bytes = static_cast<std::size_t>(to - from + 1) * kRecordBytes;
  buffer.reserve(bytes);
  records.readRecords(from, to - from + 1, buffer.data());
  firstOffset = static_cast<std::size_t>(first - from) * kRecordBytes;
  startsWithSecond = firstOffset > 0 && buffer.data()[kNoteWidth - 1] == kContinuationMark;
}

void ScannedBlock::match(QueryMatcher& matcher, std::int64_t noteCount, bool firstIsSecond) {
  startsWithSecond = firstIsSecond;
  endsJoined = false;
  notes = 0;
  hits.clear();
  const char* data = buffer.data();
  matcher.startText(std::string_view(data, bytes));
  const std::int64_t end = first + count;
  // Only the notes that reach the next place where a needed term starts are
  // matched; the loop passes over the others looking only at their marks.
  // A query that finds notes for what they lack gives runs of notes found
  // whole, which the loop keeps the same way.
  const bool runsFound = matcher.findsRuns();
  std::size_t candidate = 0;
  std::size_t foundTo = 0;
  std::int64_t record = first + (firstIsSecond ? 1 : 0);
  std::size_t begin = firstOffset + static_cast<std::size_t>(record - first) * kRecordBytes;
  // Four records a step while none of them is continued: their marks are
  // counted together, with no branch for each.
  const auto marks = [&](std::size_t at) {
    return static_cast<unsigned>(data[at + kNoteWidth - 1] == kContinuationMark);
  };
  const auto noneOfFourMarked = [&](std::size_t at) {
    return marks(at) + marks(at + kRecordBytes) + marks(at + 2 * kRecordBytes) +
               marks(at + 3 * kRecordBytes) ==
           0;
  };
  hits.reserve(static_cast<std::size_t>(count));
  while (record < end) {
    if (candidate < begin) candidate = matcher.nextCandidate(begin);
    while (record + 4 <= end && begin + 4 * kRecordBytes <= candidate && noneOfFourMarked(begin)) {
      record += 4;
      notes += 4;
      begin += 4 * kRecordBytes;
    }
    if (runsFound) {
      if (foundTo < begin) foundTo = matcher.foundUpTo(begin);
      while (record + 4 <= end && begin + 4 * kRecordBytes <= foundTo && noneOfFourMarked(begin)) {
        for (std::int64_t k = 0; k < 4; ++k) {
          const auto at =
              static_cast<std::uint32_t>(begin + static_cast<std::size_t>(k) * kRecordBytes);
          hits.push_back(
              Hit{notes + k, record + k, at, at + static_cast<std::uint32_t>(kRecordBytes)});
        }
        record += 4;
        notes += 4;
        begin += 4 * kRecordBytes;
      }
    }
    if (record >= end) break;
    bool continued = false;
    std::size_t stop = begin;
    for (;;) {
      continued = marks(begin) != 0 && record < noteCount;
      stop = begin + (continued ? 2 : 1) * kRecordBytes;
      if (stop > candidate) break;
      record += continued ? 2 : 1;
      ++notes;
      begin = stop;
      if (record >= end) break;
    }
    if (record >= end) break;
    const std::int64_t last = record + (continued ? 1 : 0);
    if (matcher.found(begin, stop)) {
      hits.push_back(
          Hit{notes, last, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(stop)});
    }
    record = last + 1;
    ++notes;
    begin = stop;
  }
  // The last note takes the first record of the next block.
  endsJoined = record > end;
}

std::size_t ScannedBlock::endOfRecordRun(std::size_t from) const {
  // No two notes share a record, so a note whose last record follows that
  // of the note before is one record long, and its text follows that
  // note's. The hits stand in record order, so once one is not as many
  // records after the first as it is hits after it, none after it is: the
  // end is found by steps that double, then by halves.
  const auto inRun = [&](std::size_t k) {
    return hits[k].position - hits[from].position == static_cast<std::int64_t>(k - from);
  };
  std::size_t inside = from;
  std::size_t step = 1;
  while (inside + step < hits.size() && inRun(inside + step)) {
    inside += step;
    step *= 2;
  }
  std::size_t outside = std::min(inside + step, hits.size());
  while (outside - inside > 1) {
    const std::size_t middle = inside + (outside - inside) / 2;
    (inRun(middle) ? inside : outside) = middle;
  }
  return outside;
}

namespace {

// Bits `from` to `to` - 1 of `words` set.
void setBits(std::vector<std::uint64_t>& words, std::size_t from, std::size_t to) {
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  for (std::size_t word = from / 64; word * 64 < to; ++word) {
    const std::size_t low = std::max(from, word * 64) - word * 64;
    const std::size_t high = std::min(to, word * 64 + 64) - word * 64;
    words[word] |= (kAll << low) & (kAll >> (64 - high));
  }
}

}  // namespace

void ScannedBlock::markAndTestFoundNotes() {
  // A note continued into the next block ends at its first record.
  marksFrom = first / 64 * 64;
  const auto words = static_cast<std::size_t>((first + count - marksFrom) / 64 + 1);
  foundEnds.assign(words, 0);
  continuedEnds.assign(words, 0);
  // Found notes of records that follow one another are marked a run at a
  // time; of a run only the first can be continued (see endOfRecordRun).
  // Only the found notes are listed, so only their records are looked at
  // for plainness, a run's texts in one piece.
  const char* data = buffer.data();
  plainRecords = !hits.empty();
  for (std::size_t k = 0; k < hits.size();) {
    const std::size_t end = endOfRecordRun(k);
    const auto bit = static_cast<std::size_t>(hits[k].position - marksFrom);
    setBits(foundEnds, bit, bit + (end - k));
    if (hits[k].end - hits[k].begin > kRecordBytes)
      continuedEnds[bit / 64] |= std::uint64_t{1} << (bit % 64);
    plainRecords = plainRecords && recordsArePlain(std::string_view(
                                       data + hits[k].begin, hits[end - 1].end - hits[k].begin));
    k = end;
  }
}

}  // namespace morfeta
