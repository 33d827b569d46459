#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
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
  // Where the cursor stands, as a byte offset, and the bytes taken since
  // an earlier place.
  std::size_t offset() const { return at_; }
  std::string_view takenSince(std::size_t offset) const {
    return bytes_.substr(offset, at_ - offset);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A record number as an export writes it: decimal digits, no sign, small
// enough for a count; nothing for any other text.
inline std::optional<std::int64_t> recordNumberIn(std::string_view text) {
  constexpr std::size_t kMostDigits = 18;
  if (text.empty() || text.size() > kMostDigits) return std::nullopt;
  std::int64_t number = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace morfeta
