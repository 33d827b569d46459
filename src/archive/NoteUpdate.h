#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "archive/OpenArchive.h"

namespace morfeta {

// How a note is blanked or extended by its record number: the update
// dialogue, the command line and the web view all change notes by these
// rules and nothing else.

// --- One record, as the update dialogue works on it --------------------

// The text of a blanked record: 72 blanks. The record keeps its number.
std::string blankedRecordText();

// What an append to a record's text leaves room for: the text up to its
// last character that is not a blank and one blank that sets the words
// off, and how many characters fit after that.
struct AppendRoom {
  std::string prefix;
  int width = 0;
};
// Nothing when the last character that is not a blank stands in column 71
// or 72: no word would fit after the separating blank.
std::optional<AppendRoom> appendRoom(std::string_view recordText);
// The record's 72 characters once `words` (code page 437, at most
// room.width characters before their trailing blanks) are appended: the
// prefix, the words in capitals, blanks to the end.
std::string appendedRecordText(const AppendRoom& room, std::string_view words);

// --- One note, for the commands that name it by number ------------------

// The records of the note that holds record `number`, as the search joins
// them: one record, or two when the first ends with the continuation mark.
// The search finds a note under its last record.
struct NoteRecordSpan {
  std::int64_t first = 0;
  std::int64_t last = 0;
};
NoteRecordSpan noteHolding(const RecordFile& records, std::int64_t noteCount, std::int64_t number);

// A change refused, and why in Italian; `column` is the place (from 1) in
// the given text of the character it is about, 0 when it is about none.
struct UpdateRefusal {
  std::size_t column = 0;
  std::string message;
};

// Why no note has the number `number`: it lies outside 1 to the count.
std::optional<UpdateRefusal> refusedNoteNumber(const OpenArchive& archive, std::int64_t number);

// A change to one note, not yet written: the consecutive records from
// `first`, each one's 72 characters before and after.
struct NoteUpdate {
  std::int64_t first = 0;
  std::vector<std::string> before;
  std::vector<std::string> after;
};
using PlannedUpdate = std::variant<NoteUpdate, UpdateRefusal>;

// Blanks every record of the note that holds record `number`.
PlannedUpdate blankedNote(const OpenArchive& archive, std::int64_t number);
// Appends `utf8` to the note that holds record `number`, in its last
// record, as the update dialogue appends: after one blank, in capitals,
// while room is left. Refused: a number past the count, no room, an empty
// text, a text that does not fit, a character with no code page 437 code
// or a control code, and a text that would end the record with the
// continuation mark in column 72 and so join the note after it.
PlannedUpdate extendedNote(const OpenArchive& archive, std::int64_t number, std::string_view utf8);
// blankedNote, then `utf8` appended to record `number` (now blank), as one
// change; an empty text only blanks.
PlannedUpdate replacedNote(const OpenArchive& archive, std::int64_t number, std::string_view utf8);

// Writes the change's records as one change of the journal (see
// ArchiveChange.h), on the disk before it returns.
void applyUpdate(OpenArchive& archive, const NoteUpdate& update);

}  // namespace morfeta
