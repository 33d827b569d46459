#pragma once
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "archive/ArchiveDescriptor.h"
#include "archive/RecordFile.h"
#include "search/BlockPipeline.h"
#include "search/ListedBlocks.h"
#include "search/QueryMatcher.h"
#include "search/ResultSet.h"

namespace morfeta {

// What a scan tells as it goes, as one type: `stopRequested()` is asked
// once for every note examined, before it is matched, and a true answer
// ends the scan after that note; `found(position, examined)` receives each
// found note with the text it was examined in; `blockStarts(plainRecords)`
// comes before the notes of each block of records (whether every record
// of its found notes ends with CR LF and holds no other control code; told
// only to a sink that takes runs of notes, see QuietScanSink, and false to
// the others) and `blockEnds()` after them, and the texts given to `found`
// last until then. The scans take the
// sink as a template argument so that its calls inline into the loop over
// the notes.
template <typename Sink>
concept ScanSink = requires(Sink& sink, std::int64_t position, std::string_view examined,
                            bool plainRecords) {
  { sink.stopRequested() } -> std::convertible_to<bool>;
  sink.found(position, examined);
  sink.blockStarts(plainRecords);
  sink.blockEnds();
};

// A sink that never stops and takes no notice of blocks; a sink derived
// from it says only what it does with a found note.
struct ScanSinkBase {
  bool stopRequested() { return false; }
  void blockStarts(bool) {}
  void blockEnds() {}
};

// The sink of a scan that only keeps what it finds: `found` is the callable
// given, inlined as a lambda is.
template <typename Found>
struct FoundSink : ScanSinkBase {
  explicit FoundSink(Found keep) : found(std::move(keep)) {}
  Found found;
};

// A sink may also know ahead that its next asks to stop will be answered
// no: `quietNotes(most)` takes up to `most` of them at once and tells how
// many, and `foundRun(block, hits)` then receives the found notes of those
// notes in one step.
template <typename Sink>
concept QuietScanSink = ScanSink<Sink> &&
    requires(Sink& sink, std::int64_t most, const ScannedBlock& block,
             std::span<const ScannedBlock::Hit> hits) {
  { sink.quietNotes(most) } -> std::convertible_to<std::int64_t>;
  sink.foundRun(block, hits);
};

// Records 1 to `noteCount`. A note is one record, or two when its 72nd
// character is the continuation mark and a record follows it; it is found
// under its last record. The blocks are matched ahead, on several threads
// for a large archive; the notes are then taken in record order, asking
// the sink to stop once for each.
template <ScanSink Sink>
void scanRecords(const RecordFile& records, std::int64_t noteCount, QueryMatcher& matcher,
                 Sink& sink) {
  // Only a sink that takes runs of notes lists and keeps them as a screen
  // does: the others are spared the work their blocks' plainness and marks
  // would cost, and are told no block is plain.
  BlockPipeline pipeline(records, noteCount, matcher, QuietScanSink<Sink>);
  while (const ScannedBlock* block = pipeline.next()) {
    sink.blockStarts(block->plainRecords);
    const std::span<const ScannedBlock::Hit> hits(block->hits);
    std::size_t hit = 0;
    bool stopped = false;
    for (std::int64_t note = 0; note < block->notes && !stopped; ++note) {
      if constexpr (QuietScanSink<Sink>) {
        if (const std::int64_t quiet = sink.quietNotes(block->notes - note); quiet > 0) {
          // The hits are in note order: the run's end is found by halves,
          // not by a step over every note a search of every note finds.
          const auto runEnd = std::partition_point(
              hits.begin() + static_cast<std::ptrdiff_t>(hit), hits.end(),
              [&](const ScannedBlock::Hit& found) { return found.note < note + quiet; });
          const auto end = static_cast<std::size_t>(runEnd - hits.begin());
          if (end > hit) sink.foundRun(*block, hits.subspan(hit, end - hit));
          hit = end;
          note += quiet - 1;
          continue;
        }
      }
      stopped = sink.stopRequested();
      if (hit < hits.size() && hits[hit].note == note) {
        sink.found(hits[hit].position, block->text(hits[hit]));
        ++hit;
      }
    }
    sink.blockEnds();
    if (stopped) return;
  }
}

// Records 1 to `noteCount` as scanRecords takes them, each block's found
// notes turned into text by `lister` on the thread that matched the block;
// `write(text)` receives the texts in record order, one at a time, on
// whichever thread the scan gives (see listFoundNotes). Gives the number of
// notes found.
template <typename Write>
std::int64_t listRecords(const RecordFile& records, std::int64_t noteCount, QueryMatcher& matcher,
                         const BlockLister& lister, Write&& write) {
  return listFoundNotes(records, noteCount, matcher, lister,
                        [&](std::string_view text) { write(text); });
}

// Entries 1 to the published count of the previous result, each examined
// whole, number prefix included, and never joined with the entry after it;
// `found` gets the entry's position in that result. The entries are read
// one by one, not in blocks: each text lasts only until `found` returns.
template <ScanSink Sink>
void scanPreviousResult(const ResultSet& results, QueryMatcher& matcher, Sink& sink) {
  const std::int64_t previousCount = results.previousCount();
  std::string examined;
  for (std::int64_t position = 1; position <= previousCount; ++position) {
    const bool stopped = sink.stopRequested();
    results.writeEntry(position, examined);
    if (matcher.found(examined)) sink.found(position, std::string_view(examined));
    if (stopped) break;
  }
}

}  // namespace morfeta
