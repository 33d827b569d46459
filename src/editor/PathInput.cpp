#include "editor/PathInput.h"

#include <algorithm>

#include "base/Blanks.h"
#include "base/DescriptorFields.h"
#include "console/Key.h"

namespace morfeta {
namespace {

std::string typedLine(Console& console) {
  TextScreen& screen = console.screen();
  screen.printText("? ");
  std::string text;
  for (;;) {
    const std::uint8_t code = console.waitTextCharacter();
    if (code == keys::kEnter) {
      screen.lineEnd();
      return text;
    }
    if (code == keys::kBackspace) {
      if (text.empty()) continue;
      text.pop_back();
      const int row = screen.row();
      const int column = screen.column() - 1;
      screen.locate(row, column);
      screen.printText(" ");
      screen.locate(row, column);
    } else if (code >= 32 && text.size() < kPathInputLength) {
      text += static_cast<char>(code);
      screen.printText(std::string_view(&text.back(), 1));
    }
  }
}

}  // namespace

std::string PathInput(Console& console) {
  // A plain typed line has no mark of its own: the terminal's cursor shows
  // where the next character goes.
  TextScreen& screen = console.screen();
  screen.setCursorVisible(true);
  for (;;) {
    const std::string text = typedLine(console);
    if (std::none_of(text.begin(), text.end(), endsDescriptorField)) {
      screen.setCursorVisible(false);
      return withoutSurroundingBlanks(text);
    }
    screen.printLine("Ricominciare da capo");
  }
}

}  // namespace morfeta
