#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/ImportFormats.h"

namespace morfeta {

// The notes of an input made ready to store as the insertion stores them
// (capitals, code page 437, a long note in two records), with every entry
// that cannot be stored and why.
struct PreparedNotes {
  std::vector<std::string> records;  // the texts of the records, in order
  std::int64_t notes = 0;
  std::size_t blankLines = 0;  // empty lines and lines of blanks, skipped
  std::vector<InputProblem> problems;
};

// A note is refused when it holds a character code page 437 has no code
// for, or a control character; when it is longer than two records hold;
// and when it is exactly 72 characters ending in the continuation mark,
// which would join the note after it.
PreparedNotes prepareNotes(const ImportInput& input);

}  // namespace morfeta
