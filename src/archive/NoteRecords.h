#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveDescriptor.h"

namespace morfeta {

// The longest note two records hold: 71 characters and the continuation
// mark in the first, 72 in the second.
inline constexpr int kLongestNote = 2 * kNoteWidth - 1;

// The texts of the records a note is stored in, without their blank fill:
// letters a to z in capitals, trailing blanks dropped. A note of up to 72
// characters is one record; a longer one (at most kLongestNote) is its
// first 71 characters and the continuation mark, then a record with the
// rest, which every reader joins back into one note.
std::vector<std::string> noteRecords(std::string_view note);

// Whether the note of a stored record goes on in the next record: its 72nd
// character is the continuation mark.
inline bool continuesInNextRecord(std::string_view record) {
  return record.size() >= static_cast<std::size_t>(kNoteWidth) &&
         record[kNoteWidth - 1] == kContinuationMark;
}

// A note as the search examines it (one stored record, or two joined by
// the continuation mark, each with its CR LF) as one line: the first
// record's 71 characters and the second record's text, the mark dropped,
// trailing blanks trimmed. The inverse of noteRecords for every note it
// makes.
std::string noteLine(std::string_view examined);
// The two pieces noteLine joins, trimmed as it trims them, without a copy;
// the second is empty for a note of one record.
struct NoteLinePieces {
  std::string_view first;
  std::string_view second;
};
NoteLinePieces noteLinePieces(std::string_view examined);

}  // namespace morfeta
