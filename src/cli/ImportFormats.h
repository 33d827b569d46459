#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"

namespace morfeta {

// A note as an input gives it, before the storing rules: UTF-8 text, the
// line it starts on and the column of its first character (both from 1,
// columns counting characters).
struct InputNote {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string text;
  // The record number the input gives beside the note, if it gives one.
  std::optional<std::int64_t> number;
};

// Where an input goes wrong and how, in Italian.
struct InputProblem {
  std::size_t line = 0;
  std::size_t column = 0;  // 0 when the whole line is meant
  std::string message;
};

// What an input holds: its notes, the entries that hold none (left out),
// and, for an input whose form breaks off, where it does: nothing after
// that place can be read. A warning tells of a form the input may have
// been meant in.
struct ImportInput {
  std::vector<InputNote> notes;
  std::vector<InputProblem> problems;
  std::optional<InputProblem> broken;
  std::optional<InputProblem> warning;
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
// start is passed over.
ImportInput readImportInput(std::string_view bytes, NoteFormat format,
                            std::optional<char> delimiter = std::nullopt);

}  // namespace morfeta
