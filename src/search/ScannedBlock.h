#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/RecordFile.h"
#include "base/PageBuffer.h"
#include "search/QueryMatcher.h"

namespace morfeta {

// A block of records read at once and matched, the unit that the threads
// of a scan share out. A note is one record, or two when its 72nd character
// is the continuation mark and a record follows it; it is found under its
// last record. The buffer also holds the record before the block, which
// tells how the block most likely starts, and the record after it, so that
// a note continued into the next block is examined here, whole and once.
struct ScannedBlock {
  struct Hit {
    std::int64_t note;      // among the notes that start in the block, from 0
    std::int64_t position;  // the note's last record
    std::uint32_t begin;    // the note's text in the buffer
    std::uint32_t end;
  };

  std::int64_t first = 0;  // the block's first record
  std::int64_t count = 0;  // its records
  PageBuffer buffer;
  std::size_t firstOffset = 0;  // where record `first` stands in the buffer
  std::size_t bytes = 0;        // bytes read into the buffer
  // Whether the block's first record is the second of a note that starts
  // in the block before: guessed from the record before it, and corrected
  // by the scan, which knows how the block before ended.
  bool startsWithSecond = false;
  // Whether the block's last note takes the first record of the next block.
  bool endsJoined = false;
  std::int64_t notes = 0;
  std::vector<Hit> hits;
  // Whether every record of the found notes ends with CR LF and holds no
  // other control code: told to whoever lists them, so that they need not
  // look at each text again.
  bool plainRecords = false;
  // The last records of the found notes as bits, the first for record
  // `marksFrom` (a multiple of 64), and apart those of the continued ones.
  std::int64_t marksFrom = 0;
  std::vector<std::uint64_t> foundEnds;
  std::vector<std::uint64_t> continuedEnds;

  std::string_view text(const Hit& hit) const {
    return std::string_view(buffer.data() + hit.begin, hit.end - hit.begin);
  }

  // Reads records first .. first + count - 1 of an archive of `noteCount`
  // notes with their neighbours.
  void read(const RecordFile& records, std::int64_t noteCount, std::int64_t firstRecord,
            std::int64_t recordCount);
  // Examines the notes that start in the block.
  void match(QueryMatcher& matcher, std::int64_t noteCount, bool firstIsSecond);
  // Sets the marks of the found notes and `plainRecords`, for a screen
  // that keeps and lists them.
  void markAndTestFoundNotes();

 private:
  // The end of the run of hits from hit `from` whose last records follow
  // one another: their texts follow one another too, and only the first
  // of them can be a continued note.
  std::size_t endOfRecordRun(std::size_t from) const;
};

}  // namespace morfeta
