#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/ArchiveDescriptor.h"
#include "archive/RecordFile.h"
#include "search/BlockPipeline.h"
#include "search/QueryMatcher.h"
#include "search/ResultSet.h"

namespace morfeta {

// The scans of a search, without a screen: `stopRequested()` is asked once
// for every note examined, before it is matched, and a true answer ends the
// scan after that note; `found(position, examined)` receives each found
// note with the text it was examined in. Both are templates so that the
// calls inline into the loop over the notes.

// Told of each block of records: `starts(plainRecords)` before its notes
// (whether every record ends with CR LF and holds no other code below 32),
// `ends()` after them; the texts given to `found` last until `ends()`.
struct IgnoreBlocks {
  void starts(bool) {}
  void ends() {}
};

// Records 1 to `noteCount`. A note is one record, or two when its 72nd
// character is the continuation mark and a record follows it; it is found
// under its last record. The blocks are matched ahead, on several threads
// for a large archive; the notes are then taken in record order, asking
// `stopRequested` once for each.
template <typename StopRequested, typename Found, typename Blocks = IgnoreBlocks>
void scanRecords(const RecordFile& records, std::int64_t noteCount, QueryMatcher& matcher,
                 StopRequested&& stopRequested, Found&& found, Blocks&& blocks = {}) {
  BlockPipeline pipeline(records, noteCount, matcher);
  while (const ScannedBlock* block = pipeline.next()) {
    blocks.starts(block->plainRecords);
    auto hit = block->hits.begin();
    bool stopped = false;
    for (std::int64_t note = 0; note < block->notes && !stopped; ++note) {
      stopped = stopRequested();
      if (hit != block->hits.end() && hit->note == note) {
        found(hit->position, block->text(*hit));
        ++hit;
      }
    }
    blocks.ends();
    if (stopped) return;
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
    const std::string examined = results.entryAt(position);
    if (matcher.found(examined)) found(position, std::string_view(examined));
    if (stopped) break;
  }
}

}  // namespace morfeta
