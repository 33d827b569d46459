/*
 * Draws a framed menu at the cursor's position and runs it until Enter or Escape. The frame is
 * drawn once; each turn of the loop repaints the entries and the help line, waits for a key and
 * moves the choice. The caller gets the chosen entry in settings.choice, 0 after Escape, and the
 * last key in answer.text. Entries count from 1.
 */
#include "widgets/BoxMenu.h"

#include <cmath>
#include <string>

#include "base/Capitals.h"
#include "console/Key.h"

namespace morfeta {
namespace {

// The horizontal line of code page 437; a caption that starts with it is a separator. The cast
// lets it equal a char where char is signed.
constexpr char kSingleLine = static_cast<char>(196);

// Centres the caption: 7 characters in a width of 20 get 6 blanks before and 7 after. One longer
// than the width starts at the left edge and is cut. The 80 blanks are enough for any width up to
// 80.
std::string displayCopy(const std::string& caption, int width) {
  const int lead = (width - static_cast<int>(caption.size())) / 2;
  std::string copy(static_cast<std::size_t>(std::max(lead, 0)), ' ');
  copy += caption;
  copy += std::string(80, ' ');
  return copy.substr(0, static_cast<std::size_t>(width));
}

// Row and column name the first cell inside the frame. At row 5, column 10, width 20 and 3
// entries, the frame covers rows 4 to 8 and columns 9 to 30; the shadow takes column 31 and row 9.
void drawFrame(TextScreen& screen, int row, int column, int width, int count, int colour) {
  const auto w = static_cast<std::size_t>(width);
  screen.setColours(15, colour);
  screen.locate(row - 1, column - 1);
  const auto frameRow = [w](char left, char fill, char right) {
    std::string text(1, left);
    text.append(w, fill);
    text += right;
    return text;
  };
  screen.printText(frameRow('\xC9', '\xCD', '\xBB'));
  for (int r = row; r < row + count; ++r) {
    screen.locate(r, column - 1);
    screen.printText(frameRow('\xBA', ' ', '\xBA'));
  }
  screen.locate(row + count, column - 1);
  screen.printText(frameRow('\xC8', '\xCD', '\xBC'));

  screen.setColours(kPlainText);
  for (int r = row; r <= row + count; ++r) {
    screen.locate(r, column + width + 1);
    screen.printText(" ");
  }
  screen.locate(row + count + 1, column + 1);
  screen.printText(std::string(w + 1, '\xDC'));
}

}  // namespace

// A half rounds to the even column in the default rounding mode: on 80 columns, length 21 gives
// 29.5 and so 30, length 23 gives 28.5 and so 28.
int helpLineColumn(int screenWidth, int length) {
  return static_cast<int>(std::nearbyint(screenWidth / 2.0 - length / 2.0));
}

void BoxMenu(Console& console, MenuSettings& settings, Answer& answer) {
  TextScreen& screen = console.screen();
  const int row = screen.row();
  const int column = screen.column();
  const int width = settings.boxWidth;
  const int count = settings.entryCount;

  // Slot 0 stays unused, so the count must be below kSlots.
  std::array<std::string, MenuSettings::kSlots> copies{};
  for (int i = 1; i <= count; ++i) copies[i] = displayCopy(settings.captions[i], width);
  drawFrame(screen, row, column, width, count, settings.boxColour);
  screen.setColours(15, settings.boxColour);

  auto startsWithLine = [&](int i) {
    return i >= 1 && i <= count && !settings.captions[i].empty() &&
           settings.captions[i][0] == kSingleLine;
  };

  int choice = 1;
  Key key{};
  answer.text.clear();
  for (;;) {
    for (int i = 1; i <= count; ++i) {
      if (i == choice) {
        screen.setColours(kHighlight);
      } else {
        screen.setColours(7, settings.boxColour);
      }
      screen.locate(row + i - 1, column);
      screen.printText(copies[i]);
    }
    screen.setColours(kHighlight);
    const int helpRow = row + count + 4;
    screen.locate(helpRow, 1);
    screen.printText(std::string(static_cast<std::size_t>(settings.screenWidth), ' '));
    const std::string& help = settings.helpLines[choice];
    screen.locate(helpRow, helpLineColumn(settings.screenWidth, static_cast<int>(help.size())));
    screen.printText(help);

    key = console.waitKey();
    // An extended key is two characters, a NUL and its scan code; the braces keep the NUL, which a
    // C string would end at.
    answer.text = key.extended() ? std::string{'\0', static_cast<char>(key.scan)}
                                 : std::string(1, static_cast<char>(key.code));
    if (!key.extended() && (key.code == keys::kEnter || key.code == keys::kEscape)) break;

    const bool up = key.extended() ? key.scan == keys::kUp : (key.code == '8' || key.code == '-');
    const bool down =
        key.extended() ? key.scan == keys::kDown : (key.code == '2' || key.code == '+');
    // Only one separator is stepped over, so two should not stand together.
    if (up) {
      --choice;
      if (startsWithLine(choice)) --choice;
    }
    if (down) {
      ++choice;
      if (startsWithLine(choice)) ++choice;
    }
    // Wraps round: with 5 entries, down from 5 gives 6 and so 1, up from 1 gives 0 and so 5. The
    // wrap does not test for a separator, so the first and last entries should be ordinary ones.
    if (choice > count || (!key.extended() && key.code == '7')) choice = 1;
    if (choice < 1 || (!key.extended() && key.code == '1')) choice = count;
    if (!key.extended()) {
      const char letter = capitalOf(static_cast<char>(key.code));
      // There is no break, so the last caption with that initial wins. Captions are compared as
      // they are, so a letter finds only a capital.
      for (int i = 1; i <= count; ++i) {
        if (!settings.captions[i].empty() && settings.captions[i][0] == letter) choice = i;
      }
    }
  }
  // Testing the code alone is enough, since no extended key ends the loop.
  settings.choice = key.code == keys::kEscape ? 0 : choice;
}

}  // namespace morfeta
