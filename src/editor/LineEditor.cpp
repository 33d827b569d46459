/*
 * Runs a one-line entry field on the console's screen. A loop draws the cursor mark, waits for a
 * key and edits `typed`, which alone holds the input; the cells only mirror it. Enter ends the
 * loop, the text is read as a number, and redraw puts the finished answer over the field.
 */
#include "editor/LineEditor.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/DescriptorFields.h"
#include "console/Key.h"
#include "editor/NumericLiteral.h"

namespace morfeta {
namespace {

// TextScreen treats none of these three codes as a control, so printText draws them.
constexpr std::uint8_t kLeftMark = 16;
constexpr std::uint8_t kRightMark = 17;
constexpr std::uint8_t kCursorMark = 22;
constexpr int kFieldForeground = 1;
constexpr int kFieldBackground = 2;

void putAt(TextScreen& screen, int row, int column, std::uint8_t character) {
  screen.locate(row, column);
  const char text[1] = {static_cast<char>(character)};
  screen.printText(std::string_view(text, 1));
}

// Covers the same fieldWidth + 2 cells as the field, with blanks over both end marks.
void redraw(TextScreen& screen, int row, int column, const std::string& text) {
  screen.setColours(kBrightText);
  screen.locate(row, column);
  screen.printText(" ");
  screen.printText(text);
  screen.printText(" ");
  screen.lineEnd();
  screen.setColours(kPlainText);
}

}  // namespace

std::string numberFieldText(double value, int fieldWidth) {
  std::string digits;
  const double whole = std::trunc(value);
  if (!std::isfinite(whole)) {
    digits = whole < 0 ? "-inf" : " inf";
  } else {
    // The largest double has 309 digits before the point, so the buffer holds any finite value.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(whole));
    // -0.5 is cut to negative zero, which is not below 0, and so shows as " 0".
    digits.assign(1, whole < 0 ? '-' : ' ');
    digits += buffer;
  }
  // The sign place goes first: 12345 in four characters gives "2345".
  if (static_cast<int>(digits.size()) >= fieldWidth) {
    return digits.substr(digits.size() - static_cast<std::size_t>(fieldWidth));
  }
  return std::string(static_cast<std::size_t>(fieldWidth) - digits.size(), ' ') + digits;
}

void LineEditor(Console& console, Answer& answer, int fieldWidth, EntryMode mode) {
  TextScreen& screen = console.screen();
  // All later drawing counts from this position, so the field must fit in the rest of the row;
  // fieldWidth must be at least 1.
  const int row = screen.row();
  const int column = screen.column();
  const auto width = static_cast<std::size_t>(fieldWidth);

  screen.setColours(kFieldForeground, kFieldBackground);
  std::string field(1, static_cast<char>(kLeftMark));
  field.append(width, ' ');
  field += static_cast<char>(kRightMark);
  screen.printText(field);

  std::string typed;
  for (;;) {
    screen.setColours(kFieldForeground, kFieldBackground);
    putAt(screen, row, column + static_cast<int>(typed.size()) + 1, kCursorMark);
    // Drawing the mark moved the print cursor one cell on; this puts it back.
    screen.locate(row, column + static_cast<int>(typed.size()) + 1);

    const std::uint8_t code = console.waitTextCharacter();
    const bool roomForThree = typed.size() + 3 <= width;
    if (code == keys::kEnter && typed.empty()) {
      answer.text.clear();
      answer.value = 0;
      redraw(screen, row, column, std::string(width - 1, ' ') + "=");
      return;
    }
    if (code == keys::kEnter) break;
    if (isRefusedInField(static_cast<char>(code))) continue;
    if (code == keys::kBackspace && !typed.empty()) {
      // The cell the cursor mark leaves shows again what it held before
      // the text reached it.
      const std::size_t left = typed.size();
      putAt(screen, row, column + static_cast<int>(left) + 1,
            left == width ? kRightMark : static_cast<std::uint8_t>(' '));
      // The removed character needs no erasing, as the next pass draws the cursor mark over it.
      typed.pop_back();
      continue;
    }
    if (typed.size() >= width || code < 32) continue;
    // "5*" enters 5000; with fewer than three cells free the star itself is entered.
    const std::string addition = (code == '*' && roomForThree)
                                     ? std::string("000")
                                     : std::string(1, static_cast<char>(code));
    screen.locate(row, column + static_cast<int>(typed.size()) + 1);
    screen.printText(addition);
    typed += addition;
  }

  // The value keeps its fraction even where the text loses it: 2.75 in a number field of five
  // gives 2.75 and "    2".
  answer.value = readNumericLiteral(typed);
  if (mode == EntryMode::NumberMode) {
    answer.text = numberFieldText(answer.value, fieldWidth);
  } else {
    answer.text = typed + std::string(width - typed.size(), ' ');
  }
  redraw(screen, row, column, answer.text);
}

}  // namespace morfeta
