#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/Cp437.h"
#include "console/TextScreen.h"

namespace morfeta::testing {

// A row of a screen picture written in UTF-8, every character as the
// screen shows its code (frames, and the triangles of a field's marks),
// turned into code page 437 bytes and padded with blanks to 80 columns.
inline std::string pictureRow(std::string_view utf8) {
  const Cp437Conversion converted = glyphsToCp437(utf8);
  EXPECT_EQ(converted.problem, Cp437Conversion::Problem::None)
      << "column " << converted.column << " of \"" << utf8 << "\"";
  std::string bytes = converted.text;
  bytes.resize(TextScreen::kColumns, ' ');
  return bytes;
}

// The colours of the dialogues: n plain text (7 on 0), b bright text (15 on
// 0), e the line editor's field (1 on 2), a the text a field appends to (14
// on 2).
inline const std::map<char, int> kDialogueColours = {
    {'n', 0x07}, {'b', 0x0F}, {'e', 0x21}, {'a', 0x2E}};

// The screen as a picture is written: its rows in UTF-8, trailing blanks
// dropped, then one letter of `legend` per cell ('?' for a colour it
// lacks), trailing repeats of a row's last letter dropped.
inline std::string pictureOf(const TextScreen& screen, const std::map<char, int>& legend) {
  std::string rows;
  std::string colours;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    std::string text = cp437ToUtf8Glyphs(screen.rowText(row));
    text.erase(text.find_last_not_of(' ') + 1);
    std::string quoted;
    for (const char c : text) {
      if (c == '\\' || c == '"') quoted += '\\';
      quoted += c;
    }
    rows += "    \"" + quoted + "\",\n";
    std::string letters;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      char letter = '?';
      for (const auto& [key, attribute] : legend) {
        if (attribute == screen.cellAttribute(row, column)) letter = key;
      }
      letters += letter;
    }
    letters.erase(letters.find_last_not_of(letters.back()) + 2);
    colours += "    \"" + letters + "\",\n";
  }
  return rows + "\n" + colours;
}

// Compares every cell: `rows` give the characters (short rows are padded
// with blanks, rows left out at the bottom are blank), `colours` one letter
// per cell, looked up in `legend` (a short row goes on with its last letter,
// rows left out with the last letter given). On a difference the screen as
// shown is printed as a picture.
inline void expectPicture(const TextScreen& screen, std::vector<std::string> rows,
                          std::vector<std::string> colours, const std::map<char, int>& legend) {
  ASSERT_LE(rows.size(), static_cast<std::size_t>(TextScreen::kRows));
  ASSERT_FALSE(colours.empty());
  ASSERT_LE(colours.size(), static_cast<std::size_t>(TextScreen::kRows));
  rows.resize(TextScreen::kRows);
  ASSERT_FALSE(colours.back().empty());
  colours.resize(TextScreen::kRows, std::string(1, colours.back().back()));
  bool same = true;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    const std::string expected = cp437ToUtf8Glyphs(pictureRow(rows[row - 1]));
    const std::string shown = cp437ToUtf8Glyphs(screen.rowText(row));
    if (shown != expected) {
      ADD_FAILURE() << "row " << row << ": \"" << shown << "\", expected \"" << expected << "\"";
      same = false;
    }
    std::string letters = colours[row - 1];
    ASSERT_FALSE(letters.empty()) << "row " << row;
    ASSERT_LE(letters.size(), static_cast<std::size_t>(TextScreen::kColumns)) << "row " << row;
    letters.resize(TextScreen::kColumns, letters.back());
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const int wanted = legend.at(letters[column - 1]);
      const int actual = screen.cellAttribute(row, column);
      if (wanted != actual) {
        ADD_FAILURE() << "row " << row << " column " << column << ": attribute " << actual
                      << ", expected " << wanted;
        same = false;
        break;  // one report per row is enough
      }
    }
  }
  if (!same) ADD_FAILURE() << "the screen as shown:\n" << pictureOf(screen, legend);
}

}  // namespace morfeta::testing
