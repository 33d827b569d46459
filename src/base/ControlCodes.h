#pragma once
#include <string_view>

namespace morfeta {

// Whether every code below 32 in `text` is a carriage return or a line
// feed: printed from column 1, such a text moves the print cursor and
// scrolls the same way wherever it starts.
bool onlyLineEndControls(std::string_view text);

}  // namespace morfeta
