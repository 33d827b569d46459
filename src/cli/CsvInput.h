#pragma once
#include <string_view>

#include "cli/ImportFormats.h"

namespace morfeta {

// The notes of a CSV input (RFC 4180): the column "nota" of a header line,
// or without a header records of one field (the note) or two (a number and
// the note).
ImportInput readCsvInput(std::string_view bytes);

}  // namespace morfeta
