#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/Cp437.h"
#include "console/TextScreen.h"

namespace morfeta::testing {

// A row of a screen picture written in UTF-8 (frame characters as drawn),
// turned into code page 437 bytes and padded with blanks to 80 columns.
inline std::string pictureRow(std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    i += static_cast<std::size_t>(length);
    const auto cp437 = unicodeToCp437(code);
    bytes += cp437 ? static_cast<char>(*cp437) : '?';
  }
  bytes.resize(TextScreen::kColumns, ' ');
  return bytes;
}

// Compares every cell: `rows` give the characters (short rows are padded
// with blanks), `colours` one letter per cell, looked up in `legend`.
inline void expectPicture(const TextScreen& screen, const std::vector<std::string>& rows,
                          const std::vector<std::string>& colours,
                          const std::map<char, int>& legend) {
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(TextScreen::kRows));
  ASSERT_EQ(colours.size(), static_cast<std::size_t>(TextScreen::kRows));
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    EXPECT_EQ(cp437ToUtf8Text(screen.rowText(row)), cp437ToUtf8Text(pictureRow(rows[row - 1])))
        << "row " << row;
    const std::string& letters = colours[row - 1];
    ASSERT_EQ(letters.size(), static_cast<std::size_t>(TextScreen::kColumns)) << "row " << row;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const int expected = legend.at(letters[column - 1]);
      const int actual = screen.cellAttribute(row, column);
      if (expected != actual) {
        ADD_FAILURE() << "row " << row << " column " << column << ": attribute " << actual
                      << ", expected " << expected;
        break;  // one report per row is enough
      }
    }
  }
}

}  // namespace morfeta::testing
