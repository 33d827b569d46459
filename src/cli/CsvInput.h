#pragma once
#include <optional>

#include "cli/ImportFormats.h"

namespace morfeta {

// The notes of a CSV input (RFC 4180): the columns "nota" and "numero" of
// a header line, or without a header records of one field (the note) or
// two (a number and the note). The fields are parted by `delimiter`, or
// when none is given by what parts the header line, a comma or a
// semicolon: a comma without a header line, with a warning at the first
// record that holds a semicolon and no comma. Hands each entry to `sink`;
// returns where the form breaks off.
std::optional<InputProblem> readCsvInput(InputSource& source, std::optional<char> delimiter,
                                         ImportSink& sink);

}  // namespace morfeta
