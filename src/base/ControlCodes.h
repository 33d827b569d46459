#pragma once
#include <string_view>

namespace morfeta {

// A control code: below 32, or 127. No typed text holds one; in a stored
// note or a file name it is damage or a trap.
constexpr bool isControlCode(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

// Whether every code below 32 in `text` is a carriage return or a line
// feed: printed from column 1, such a text moves the print cursor and
// scrolls the same way wherever it starts.
bool onlyLineEndControls(std::string_view text);

}  // namespace morfeta
