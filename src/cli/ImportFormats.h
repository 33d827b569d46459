#pragma once
#include <cstddef>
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
};

// Where an input goes wrong and how, in Italian.
struct InputProblem {
  std::size_t line = 0;
  std::size_t column = 0;  // 0 when the whole line is meant
  std::string message;
};

// What an input holds: its notes, the entries that hold none (left out),
// and, for an input whose form breaks off, where it does: nothing after
// that place can be read.
struct ImportInput {
  std::vector<InputNote> notes;
  std::vector<InputProblem> problems;
  std::optional<InputProblem> broken;
};

// Text: one note a line (LF or CR LF), a leading record number and TAB
// dropped as the text export writes them. CSV (RFC 4180): the column
// "nota" of a header line, or without a header records of one field (the
// note) or two (a number and the note). JSON: one array of objects with a
// string member "nota" (other members are passed over), or of strings.
// The numbers in the input are not used. A byte order mark at the start is
// passed over.
ImportInput readImportInput(std::string_view bytes, NoteFormat format);

}  // namespace morfeta
