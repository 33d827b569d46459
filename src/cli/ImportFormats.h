#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/NoteRecords.h"
#include "cli/CommandLine.h"
#include "cli/InputSource.h"

namespace morfeta {

// The most bytes of an entry's text that are kept: the longest note in
// characters of four bytes each. Past them the entry can no longer be a
// note unless only blanks follow, so the rest is counted, not kept.
inline constexpr std::size_t kKeptEntryBytes = 4 * static_cast<std::size_t>(kLongestNote);

// The text of one entry of an input as a reader collects it: its first
// kKeptEntryBytes bytes, and of the rest how many characters run up to the
// last one that is not a blank.
class EntryText {
 public:
  void push(char c) {
    // The kept text ends at a character's end: the bytes that go on a
    // character begun in it are kept too (at most three).
    const bool goesOn = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (!cut_ &&
        (text_.size() < kKeptEntryBytes || (goesOn && text_.size() < kKeptEntryBytes + 3))) {
      text_ += c;
      return;
    }
    cut_ = true;
    if (goesOn) return;
    ++past_;
    if (c != ' ') pastToLastNonBlank_ = past_;
  }
  void append(std::string_view piece) {
    for (const char c : piece) push(c);
  }
  const std::string& text() const { return text_; }
  // Characters past the kept text up to the last one that is not a blank;
  // 0 when only blanks (or nothing) followed it.
  std::size_t charactersPast() const { return pastToLastNonBlank_; }

 private:
  std::string text_;
  bool cut_ = false;
  std::size_t past_ = 0;
  std::size_t pastToLastNonBlank_ = 0;
};

// A note as an input gives it, before the storing rules: UTF-8 text, the
// line it starts on and the column of its first character (both from 1,
// columns counting characters). The text is cut after kKeptEntryBytes
// bytes; `charactersPast` tells how far it went on (see EntryText).
struct InputNoteText {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string_view text;
  std::size_t charactersPast = 0;
  // The record number the input gives beside the note, if it gives one.
  std::optional<std::int64_t> number;
};
// The same, holding its text.
struct InputNote {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string text;
  std::size_t charactersPast = 0;
  std::optional<std::int64_t> number;
};

// Where an input goes wrong and how, in Italian.
struct InputProblem {
  std::size_t line = 0;
  std::size_t column = 0;  // 0 when the whole line is meant
  std::string message;
};

// Where a reader hands what it reads, one entry at a time in the input's
// order: a note, or an entry that holds none (left out); and a warning of
// a form the input may have been meant in.
class ImportSink {
 public:
  virtual ~ImportSink() = default;
  virtual void note(const InputNoteText& note) = 0;
  virtual void problem(const InputProblem& problem) = 0;
  virtual void warning(const InputProblem& warning) = 0;
};

// Text: one note a line (LF or CR LF), a leading record number and TAB
// taken off as the text export writes them. CSV (RFC 4180): the columns
// "nota" and "numero" of a header line, or without a header records of
// one field (the note) or two (a number and the note); the fields are
// parted by `delimiter`, or when none is given by what parts the header
// line, a comma or a semicolon (a comma without a header line, with a
// warning at the first record that holds a semicolon and no comma). JSON:
// one array of objects with a string member "nota" and a number "numero"
// (other members are passed over), or of strings. A byte order mark at the
// start is passed over. Reads `source` to its end in bounded memory,
// handing each entry to `sink` as it is read; returns, for an input whose
// form breaks off, where it does: nothing after that place is read.
std::optional<InputProblem> readImportInput(InputSource& source, NoteFormat format,
                                            std::optional<char> delimiter, ImportSink& sink);

// What an input in memory holds: its notes, the entries that hold none,
// and where its form breaks off (for a broken JSON input only that).
struct ImportInput {
  std::vector<InputNote> notes;
  std::vector<InputProblem> problems;
  std::optional<InputProblem> broken;
  std::optional<InputProblem> warning;
};
ImportInput readImportInput(std::string_view bytes, NoteFormat format,
                            std::optional<char> delimiter = std::nullopt);

}  // namespace morfeta
