#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"

namespace morfeta {

// A found or exported note as --search prints it: the record number in
// full (at least four digits), a TAB, the text, a line feed.
void appendTextLine(std::string& out, std::int64_t number, std::string_view utf8);
// The same line from the text the search examined, with no copy between.
void appendNoteTextLine(std::string& out, std::int64_t number, std::string_view examined);

// Makes `utf8` the line of a note as the search examined it (one record, or
// two joined): noteLine in UTF-8, each byte as its glyph. The buffer is
// the caller's, so that a long listing allocates nothing per note.
void noteLineInUtf8(std::string& utf8, std::string_view examined);

// A field of a CSV record (RFC 4180): quoted when it holds a comma, a
// double quote, a CR or a LF, its double quotes doubled; with a ' before
// it when it begins like a formula (see CsvFormulaGuard.h).
std::string csvField(std::string_view utf8);
// A JSON string, quotes included: the double quote, the backslash and the
// control characters escaped, everything else as it is (UTF-8).
std::string jsonString(std::string_view utf8);

// The JSON object of one note: {"numero": n, "nota": "..."}.
void appendJsonNote(std::string& out, std::int64_t number, std::string_view utf8);

// One note in `format`, appended: a JSON note comes with the comma that
// parts it from the note before, which ExportWriter drops before the first.
// Notes are made this way on the threads of a scan, ahead of the writing.
void appendExportNote(std::string& out, NoteFormat format, std::int64_t number,
                      std::string_view utf8);

// Writes notes one after another in one format: text as --search prints
// them; CSV with the header "numero,nota" and CR LF line ends; JSON as one
// array of {"numero": n, "nota": "..."}.
class ExportWriter {
 public:
  explicit ExportWriter(NoteFormat format) : format_(format) {}
  void begin(std::string& out) const;
  void note(std::string& out, std::int64_t number, std::string_view utf8);
  // What to write of notes that appendExportNote made, one after another.
  std::string_view notes(std::string_view made);
  void end(std::string& out) const;

 private:
  NoteFormat format_;
  bool any_ = false;
};

}  // namespace morfeta
