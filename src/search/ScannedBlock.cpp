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
  // matched; the others cost a look at their continuation mark.
  std::size_t candidate = 0;
  for (std::int64_t record = first + (firstIsSecond ? 1 : 0); record < end; ++record) {
    const std::size_t begin = firstOffset + static_cast<std::size_t>(record - first) * kRecordBytes;
    const bool continued = data[begin + kNoteWidth - 1] == kContinuationMark && record < noteCount;
    if (continued) {
      ++record;
      endsJoined = record == end;
    }
    const std::size_t stop = begin + (continued ? 2 : 1) * kRecordBytes;
    if (candidate < begin) candidate = matcher.nextCandidate(begin);
    if (candidate < stop && matcher.found(begin, stop)) {
      hits.push_back(
          Hit{notes, record, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(stop)});
    }
    ++notes;
  }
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
