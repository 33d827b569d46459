#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/RecordFile.h"
#include "search/FoundNotes.h"
#include "search/ScannedBlock.h"

namespace morfeta {

// The notes found by the last completed search. Entries are numbered from
// 1; there is no fixed cap. An entry found in the archive is kept as a mark
// at its last record, and its text is read again from the record file when
// it is asked for; its text is copied only before the program itself
// rewrites one of its records, so that it is always shown as it was when
// found. A search within the previous result keeps a mark at each place of
// that result where it found an entry, and the result before stays under
// it: its entry is the place's four digits and a blank before the entry
// found there, so it takes no more room than the marks. A search keeps what
// it finds apart from the published result until it is published itself.
class ResultSet {
 public:
  // Before each prompt: the next search appends from entry 1 again.
  void resetRunningCount() { runningCount_ = 0; }

  // Before a scan of the archive of `noteCount` notes: the notes appended
  // next, in record order, are notes of `records`, which the result reads
  // through a handle of its own once they are published.
  void startArchiveNotes(const RecordFile& records, std::int64_t noteCount);
  // Before a scan of the published result: the places kept next, in order,
  // are places in it.
  void startWithinPrevious();
  // A note found by the scan of the archive, ending at record `position`,
  // of one record or of two (`continued`).
  void appendNote(std::int64_t position, bool continued);
  // Stores `text` as entry runningCount + 1, for a result given as texts.
  void appendEntry(std::string text);

  // What the running search found at `position`, examined as `examined`:
  // after startArchiveNotes the note's number (the record file holds its
  // text), after startWithinPrevious the place, otherwise the entry with
  // its text.
  void keep(std::int64_t position, std::string_view examined);
  // Found notes of a block, after startArchiveNotes, in one step.
  void keepNotes(const ScannedBlock& block, std::span<const ScannedBlock::Hit> hits);

  // Entry `index` (1 to the published count): number, blank, examined text.
  std::string entryAt(std::int64_t index) const;
  // The same into `entry`, whose room is kept for the next one.
  void writeEntry(std::int64_t index, std::string& entry) const;
  // The published count; 0 before any search.
  std::int64_t previousCount() const { return publishedCount_; }
  // The running search becomes the result; what the result held and no
  // longer shows is let go.
  void publish();
  std::int64_t browsingCount() const { return publishedCount_; }
  std::int64_t runningCount() const { return runningCount_; }

  // Before the program writes records first .. first + count - 1: the
  // entries that show one of them keep a copy of their text as it is.
  void keepTextsOf(std::int64_t first, std::int64_t count);

 private:
  // What the running search keeps.
  enum class Kept { Texts, ArchiveNotes, Places };

  void writeBaseEntry(std::int64_t index, std::string& entry) const;
  // Reads the records from `first` on that the published notes lie in,
  // close together, so that walking the entries in order reads the file in
  // large pieces.
  void readAhead(std::int64_t first) const;

  Kept running_ = Kept::Texts;
  FoundNotes runningNotes_;  // notes of the archive, or places
  RecordFile runningSource_;

  // The published result: at its base the notes of a search of the archive
  // (or texts), then the places found by each search within the result
  // before, the last one on top.
  bool baseAreNotes_ = false;
  FoundNotes notes_;
  std::vector<std::string> texts_;
  std::vector<FoundNotes> places_;
  // Copies of base notes taken before their records changed, by slot.
  std::unordered_map<std::size_t, std::string> copies_;
  RecordFile source_;
  mutable std::string ahead_;  // records aheadFirst_ .. as read last
  mutable std::int64_t aheadFirst_ = 0;
  mutable std::int64_t aheadCount_ = 0;
  std::int64_t runningCount_ = 0;
  std::int64_t publishedCount_ = 0;
};

}  // namespace morfeta
