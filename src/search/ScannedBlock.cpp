#include "search/ScannedBlock.h"

#include "base/ControlCodes.h"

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
  std::size_t candidate = 0;
  std::int64_t record = first + (firstIsSecond ? 1 : 0);
  std::size_t begin = firstOffset + static_cast<std::size_t>(record - first) * kRecordBytes;
  while (record < end) {
    if (candidate < begin) candidate = matcher.nextCandidate(begin);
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
    while (record + 4 <= end && begin + 4 * kRecordBytes <= candidate && noneOfFourMarked(begin)) {
      record += 4;
      notes += 4;
      begin += 4 * kRecordBytes;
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

void ScannedBlock::testPlainRecords() {
  const char* data = buffer.data();
  // Only a block with found notes has them listed.
  plainRecords =
      !hits.empty() && onlyLineEndControls(std::string_view(data, bytes).substr(firstOffset));
  for (std::size_t recordEnd = firstOffset + kRecordBytes; recordEnd <= bytes && plainRecords;
       recordEnd += kRecordBytes) {
    plainRecords = data[recordEnd - 2] == '\r' && data[recordEnd - 1] == '\n';
  }
}

}  // namespace morfeta
