#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/InputSource.h"

namespace morfeta {

// Walks an input byte by byte, knowing the line and the character column
// of the place it stands at. The bytes come from the source a window at a
// time; the window is refilled when the cursor reaches its end or looks
// further than it reaches.
class InputCursor {
 public:
  explicit InputCursor(InputSource& source) : source_(source) {}

  bool atEnd() const { return at_ >= view_.size() && !refill(1); }
  // The next byte; only where atEnd() is false.
  char peek() const { return view_[at_]; }
  // Whether the next byte is `c`, false at the end.
  bool at(char c) const { return !atEnd() && peek() == c; }
  bool startsWith(std::string_view text) const {
    if (view_.size() - at_ < text.size()) refill(text.size());
    return view_.substr(at_).starts_with(text);
  }
  // Takes the next byte; only where atEnd() is false.
  char take() {
    const char c = view_[at_++];
    if (recording_ && recorded_.size() < kMostRecorded) recorded_ += c;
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
  // The bytes taken from here on, until recorded() is asked for them:
  // their first kMostRecorded bytes, which a record number fits in.
  void record() {
    recorded_.clear();
    recording_ = true;
  }
  const std::string& recorded() {
    recording_ = false;
    return recorded_;
  }

 private:
  // The window from the cursor on, at least `wanted` bytes unless the input
  // ends first; whether it has them.
  bool refill(std::size_t wanted) const {
    source_.consume(at_);
    at_ = 0;
    view_ = source_.window(wanted);
    return view_.size() >= wanted;
  }

  static constexpr std::size_t kMostRecorded = 24;

  InputSource& source_;
  mutable std::string_view view_;
  mutable std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
  bool recording_ = false;
  std::string recorded_;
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
