#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace morfeta {

// A control code: below 32, or 127. No typed text holds one; in a stored
// note or a file name it is damage or a trap.
constexpr bool isControlCode(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

// UTF-8 text made safe for a line of the terminal's ordinary output: each
// C0 control code, DEL, and each C1 control as UTF-8 writes it (C2 80 to
// C2 9F, which some terminals obey as well) becomes "?". Every message that
// may carry text from a file passes through it, so no file can move the
// cursor, retitle the window or clear the screen.
std::string withoutControlCodes(std::string_view text);

// Whether every code below 32 in `text` is a carriage return or a line
// feed: printed from column 1, such a text moves the print cursor and
// scrolls the same way wherever it starts.
bool onlyLineEndControls(std::string_view text);

// How many control codes (isControlCode) `text` holds.
std::size_t controlCodeCount(std::string_view text);

// How many bytes at the start of `text` are printable ASCII (32 to 126),
// the bytes that every medium takes as they are.
std::size_t printableAsciiPrefix(std::string_view text);

}  // namespace morfeta
