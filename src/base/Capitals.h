#pragma once
#include <string>
#include <string_view>

namespace morfeta {

// Capitals as the archive keeps them: only a to z change; accented letters
// and every other character stay as typed, so texts compare byte for byte.
constexpr char capitalOf(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string toCapitals(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals) c = capitalOf(c);
  return capitals;
}

}  // namespace morfeta
