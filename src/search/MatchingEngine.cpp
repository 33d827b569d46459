#include "search/MatchingEngine.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "archive/ArchiveDescriptor.h"
#include "search/FoundListing.h"
#include "search/QueryMatcher.h"
#include "shell/Session.h"

namespace morfeta {
namespace {

// Records read per call: large enough that the file is read in a few big
// pieces, small enough to stay in the processor's cache.
constexpr std::int64_t kBlockRecords = 4096;
constexpr std::size_t kRecordBytes = kRecordLength;
constexpr char kContinuation = '@';

// Takes a waiting key, if any: only Esc means something during a scan.
bool escapePressed(Console& console) {
  const auto key = console.pollKey();
  return key && key->code == keys::kEscape;
}

void keepFound(Session& session, std::int64_t position, std::string_view examined) {
  std::string entry = foundEntry(position, examined);
  listFoundEntry(session.screen(), entry);
  session.results.appendEntry(std::move(entry));
}

// A note is one record, or two when its 72nd character is the continuation
// mark and a record follows it; it is listed under its last record.
void scanArchive(Session& session, QueryMatcher& matcher) {
  const std::int64_t noteCount = session.descriptor.noteCount;
  std::string block;
  std::int64_t position = 1;
  bool stopped = false;
  while (position <= noteCount && !stopped) {
    const std::int64_t first = position;
    const std::int64_t count = std::min(kBlockRecords, noteCount - first + 1);
    block.clear();
    session.records.readBlock(first, count, block);
    matcher.startText(block);
    const std::int64_t blockEnd = first + count;
    while (position < blockEnd && !stopped) {
      const auto begin = static_cast<std::size_t>(position - first) * kRecordBytes;
      const bool continued = block[begin + kNoteWidth - 1] == kContinuation && position < noteCount;
      // A note whose second record lies in the next block is read again
      // at the head of that block.
      if (continued && position + 1 == blockEnd) break;
      stopped = escapePressed(session.console);
      if (continued) ++position;
      const std::size_t end = begin + (continued ? 2 : 1) * kRecordBytes;
      if (matcher.found(begin, end)) {
        keepFound(session, position, std::string_view(block).substr(begin, end - begin));
      }
      ++position;
    }
  }
}

// Each entry of the previous result is examined whole, number prefixes
// included, and never joined with the entry after it. The new entries
// overwrite the old ones from the first on, which is safe because at most
// one is written per entry read.
void scanPreviousResult(Session& session, QueryMatcher& matcher) {
  const std::int64_t previousCount = session.results.previousCount();
  for (std::int64_t position = 1; position <= previousCount; ++position) {
    const bool stopped = escapePressed(session.console);
    const std::string& examined = session.results.entryAt(position);
    if (matcher.found(examined)) keepFound(session, position, examined);
    if (stopped) break;
  }
}

}  // namespace

void runSearch(Session& session, const Query& query) {
  QueryMatcher matcher(query);
  if (query.withinPrevious) {
    scanPreviousResult(session, matcher);
  } else {
    scanArchive(session, matcher);
  }
  printCountLine(session.screen(), session.results.runningCount());
  session.results.publish();
}

}  // namespace morfeta
