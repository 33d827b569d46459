#pragma once
#include <string>
#include <string_view>

namespace morfeta {

// A blank is the character 32 alone: a tab or another control typed into a
// note is part of its text.
inline std::string_view viewWithoutTrailingBlanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

inline std::string withoutTrailingBlanks(std::string_view text) {
  return std::string(viewWithoutTrailingBlanks(text));
}

inline std::string withoutSurroundingBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string()
                                         : withoutTrailingBlanks(text.substr(first));
}

}  // namespace morfeta
