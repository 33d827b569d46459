#pragma once
#include <string>

#include "console/Console.h"

namespace morfeta {

// The longest path the input takes: from column 23 of its first row it
// never reaches past column 80, so the input never wraps.
inline constexpr std::size_t kPathInputLength = 57;

// The simple line input of the path: "? " and the typed characters, with
// Backspace deleting the last one and Enter ending the input and the line.
// Characters 32 to 255 are typed (up to kPathInputLength of them); every
// other key is ignored. A text with a comma or a double quote is refused
// with "Ricominciare da capo" and asked again on a new row, since the
// descriptor could not read it back. Returns the text without its leading
// and trailing blanks.
std::string PathInput(Console& console);

}  // namespace morfeta
