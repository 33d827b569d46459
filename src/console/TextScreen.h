#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/Colours.h"

namespace morfeta {

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;  // foreground + 16 * background
  bool operator==(const Cell&) const = default;
};

// The 80 x 25 text screen with its print cursor. Every printing rule lives
// here; nothing in this class touches a terminal.
class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kScrollRows = 24;  // row 25 never scrolls
  static constexpr int kZoneWidth = 14;

  TextScreen();

  void setColours(int foreground, int background);
  void setColours(TextColours pair) { setColours(pair.foreground, pair.background); }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  std::uint8_t currentAttribute() const {
    return static_cast<std::uint8_t>(foreground_ + 16 * background_);
  }

  // Fills every row with blanks in the current colours; cursor to 1,1.
  void clear();
  void locate(int row, int column);
  int row() const { return row_; }
  // 81 right after a character was written in column 80: the wrap is
  // made only when the next character comes.
  int column() const { return column_; }

  // A text item: no line end of its own.
  void printText(std::string_view text);
  // A number item in number format: sign place, digits, one blank.
  void printNumber(double value);
  // The comma separator.
  void nextZone();
  void tab(int column);
  void spaces(int count);
  void lineEnd();
  // A text item followed by the line end, as a statement without a
  // trailing separator prints it.
  void printLine(std::string_view text) {
    printText(text);
    lineEnd();
  }

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  std::uint8_t cellAttribute(int row, int column) const { return cell(row, column).attribute; }
  std::uint8_t cellCharacter(int row, int column) const { return cell(row, column).character; }
  // The 80 code page 437 bytes of one row.
  std::string rowText(int row) const;

  // Whether the terminal shows its own cursor at the print cursor. Hidden
  // as a rule, since the dialogues draw their own marks; a plain typed line
  // shows it.
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool cursorVisible() const { return cursorVisible_; }

  // Raised by every change of a cell, so a backend can tell whether to redraw.
  std::uint64_t revision() const { return revision_; }
  bool operator==(const TextScreen& other) const;

  // Number format as the screen writes it, e.g. " 5 ", "-3 ".
  static std::string formatNumber(double value);

 private:
  // Rows 1 to 24 are a ring, so a scroll moves one row of cells, not 24.
  int index(int row, int column) const {
    const int physical = row > kScrollRows ? row - 1 : (top_ + row - 1) % kScrollRows;
    return physical * kColumns + (column - 1);
  }
  void put(std::uint8_t character);
  void writeCharacter(std::uint8_t character);
  void scrollUp();
  void beforeItem(std::size_t length);

  std::array<Cell, kRows * kColumns> cells_{};
  std::array<Cell, kColumns> blankRow_{};
  int foreground_ = 7;
  int background_ = 0;
  bool cursorVisible_ = false;
  int top_ = 0;
  int row_ = 1;
  int column_ = 1;
  std::uint64_t revision_ = 0;
};

}  // namespace morfeta
