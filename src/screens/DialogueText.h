#pragma once
#include <string>
#include <string_view>

#include "base/Capitals.h"
#include "console/TextScreen.h"

namespace morfeta {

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
