#pragma once
#include <string>
#include <string_view>

#include "console/TextScreen.h"

namespace morfeta {

// Notes are kept in capitals, but only a to z change: accented letters and
// every other character stay as typed, so searches compare byte for byte.
inline std::string toCapitals(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return capitals;
}

// A question in the third print zone (column 29 from column 1), the cursor
// left right behind it for the yes/no prompt or the line editor.
inline void printInThirdZone(TextScreen& screen, std::string_view question) {
  screen.printText("");
  screen.nextZone();
  screen.printText("");
  screen.nextZone();
  screen.printText(question);
}

}  // namespace morfeta
