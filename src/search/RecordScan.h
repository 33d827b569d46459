#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/ArchiveDescriptor.h"
#include "archive/RecordFile.h"
#include "base/PageBuffer.h"
#include "search/QueryMatcher.h"
#include "search/ResultSet.h"

namespace morfeta {

// The scans of a search, without a screen: `stopRequested()` is asked once
// for every note examined, before it is matched, and a true answer ends the
// scan after that note; `found(position, examined)` receives each found
// note with the text it was examined in. Both are templates so that the
// calls inline into the loop over the notes.

namespace scan_detail {
// Records read per call: large enough that the file is read in a few big
// pieces, small enough to stay in the processor's cache.
inline constexpr std::int64_t kBlockRecords = 4096;
inline constexpr std::size_t kRecordBytes = kRecordLength;
inline constexpr char kContinuation = kContinuationMark;
}  // namespace scan_detail

// Records 1 to `noteCount`. A note is one record, or two when its 72nd
// character is the continuation mark and a record follows it; it is found
// under its last record.
template <typename StopRequested, typename Found>
void scanRecords(const RecordFile& records, std::int64_t noteCount, QueryMatcher& matcher,
                 StopRequested&& stopRequested, Found&& found) {
  using namespace scan_detail;
  PageBuffer buffer(static_cast<std::size_t>(kBlockRecords) * kRecordBytes);
  std::int64_t position = 1;
  bool stopped = false;
  while (position <= noteCount && !stopped) {
    const std::int64_t first = position;
    const std::int64_t count = std::min(kBlockRecords, noteCount - first + 1);
    records.readRecords(first, count, buffer.data());
    const std::string_view block(buffer.data(), static_cast<std::size_t>(count) * kRecordBytes);
    matcher.startText(block);
    const std::int64_t blockEnd = first + count;
    while (position < blockEnd && !stopped) {
      const auto begin = static_cast<std::size_t>(position - first) * kRecordBytes;
      const bool continued = block[begin + kNoteWidth - 1] == kContinuation && position < noteCount;
      // A note whose second record lies in the next block is read again
      // at the head of that block.
      if (continued && position + 1 == blockEnd) break;
      stopped = stopRequested();
      if (continued) ++position;
      const std::size_t end = begin + (continued ? 2 : 1) * kRecordBytes;
      if (matcher.found(begin, end)) {
        found(position, block.substr(begin, end - begin));
      }
      ++position;
    }
  }
}

// Entries 1 to the published count of the previous result, each examined
// whole, number prefix included, and never joined with the entry after it;
// `found` gets the entry's position in that result.
template <typename StopRequested, typename Found>
void scanPreviousResult(const ResultSet& results, QueryMatcher& matcher,
                        StopRequested&& stopRequested, Found&& found) {
  const std::int64_t previousCount = results.previousCount();
  for (std::int64_t position = 1; position <= previousCount; ++position) {
    const bool stopped = stopRequested();
    const std::string& examined = results.entryAt(position);
    if (matcher.found(examined)) found(position, std::string_view(examined));
    if (stopped) break;
  }
}

}  // namespace morfeta
