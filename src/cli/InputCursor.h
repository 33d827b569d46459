#pragma once
#include <cstddef>
#include <string_view>

namespace morfeta {

// Walks an input byte by byte, knowing the line and the character column
// of the place it stands at.
class InputCursor {
 public:
  explicit InputCursor(std::string_view bytes) : bytes_(bytes) {}

  bool atEnd() const { return at_ >= bytes_.size(); }
  char peek() const { return bytes_[at_]; }
  // Whether the next byte is `c`, false at the end.
  bool at(char c) const { return !atEnd() && peek() == c; }
  bool startsWith(std::string_view text) const { return bytes_.substr(at_).starts_with(text); }
  char take() {
    const char c = bytes_[at_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column_;
    }
    return c;
  }
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace morfeta
