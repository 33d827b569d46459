/*
 * Each prompt waits until the upper-case form of the key is one it accepts, stores that character
 * in the answer and hands the screen to echo. Esc leaves its own character there, though the
 * screen shows "No".
 */
#include "widgets/YesNoPrompt.h"

#include <algorithm>

#include "base/Capitals.h"
#include "console/Key.h"

namespace morfeta {
namespace {

std::uint8_t upperAscii(std::uint8_t c) {
  return static_cast<std::uint8_t>(capitalOf(static_cast<char>(c)));
}

// Echo, line end, and the question's colour back.
void echo(TextScreen& screen, const char* text) {
  const int column = screen.column();
  // The question's colour is that of the cell left of the cursor. At column 1 there is none, so
  // the current colours stand in.
  const std::uint8_t attribute =
      column > 1 ? screen.cellAttribute(screen.row(), std::min(column - 1, TextScreen::kColumns))
                 : screen.currentAttribute();
  screen.setColours(kBrightText);
  screen.printText(text);
  if (screen.row() < TextScreen::kRows) screen.lineEnd();
  // Foreground is the low four bits: attribute 31 gives 15 on 1.
  screen.setColours(attribute % 16, attribute / 16);
}

}  // namespace

YesNoAnswer YesNoPrompt(Console& console, Answer& answer) {
  std::uint8_t key = 0;
  do {
    key = upperAscii(console.waitCharacter());
  } while (key != keys::kEscape && key != 'S' && key != 'N');
  answer.text = std::string(1, static_cast<char>(key));
  echo(console.screen(), key == 'S' ? "Si" : "No");
  return key == 'S' ? YesNoAnswer::Yes : YesNoAnswer::No;
}

void StrictYesNoPrompt(Console& console, Answer& answer) {
  std::uint8_t key = 0;
  do {
    key = upperAscii(console.waitCharacter());
  } while (key != 'S' && key != 'N');
  answer.text = std::string(1, static_cast<char>(key));
  echo(console.screen(), key == 'S' ? "SI" : "NO");
}

}  // namespace morfeta
