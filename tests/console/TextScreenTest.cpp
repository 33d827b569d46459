/*
 * Checks a text screen of 25 rows and 80 columns, both counted from 1. The tests print to a
 * TextScreen and read back the cursor, the row texts or the cell attributes. Line ends scroll rows
 * 1 to 24, while row 25 stays where it is. Two tests compare whole screens that were filled in
 * different ways and must come out equal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/TextScreen.h"

namespace morfeta {
namespace {

struct CursorCase {
  const char* name;
  std::function<void(TextScreen&)> print;
  // Counted from 1. Column 81 is a valid result: the row is full and the cursor has not yet moved
  // to the next one.
  int row;
  int column;
};

// Where the cursor ends after each print rule.
TEST(TextScreen, PrintRulesPlaceTheCursor) {
  // The carriage return and the line feed each end a line, so a record printed on row 1 leaves the
  // cursor on row 3.
  const std::string record = std::string(72, 'X') + "\r\n";
  // From column 70 eleven places are left: 11 letters stay and end at column 81, while 12 move to
  // the next row as a whole and end at column 13. An item longer than a row is split instead.
  // Zones start 14 columns apart, at 1, 15, 29, 43 and 57; beyond the last of them the next zone
  // is a new line.
  const CursorCase cases[] = {
      {"text moves right", [](TextScreen& s) { s.printText("ABC"); }, 1, 4},
      {"record from column 6 leaves one empty row",
       [&](TextScreen& s) {
         s.locate(1, 6);
         s.printText(record);
       },
       3, 1},
      {"79-character entry from column 1 leaves one empty row",
       [&](TextScreen& s) { s.printText("0007 " + record); }, 3, 1},
      {"80 characters and a line end leave no empty row",
       [](TextScreen& s) { s.printLine(std::string(80, 'A')); }, 2, 1},
      {"81 characters wrap to the next row",
       [](TextScreen& s) { s.printText(std::string(81, 'A')); }, 2, 2},
      {"item that does not fit starts on the next row",
       [](TextScreen& s) {
         s.locate(1, 70);
         s.printText("ABCDEFGHIJKL");
       },
       2, 13},
      {"item that fits exactly stays",
       [](TextScreen& s) {
         s.locate(1, 70);
         s.printText("ABCDEFGHIJK");
       },
       1, 81},
      {"line feed and carriage return are line ends", [](TextScreen& s) { s.printText("A\nB\rC"); },
       3, 2},
      {"next zone from column 1", [](TextScreen& s) { s.nextZone(); }, 1, 15},
      {"two next zones reach the third zone",
       [](TextScreen& s) {
         s.nextZone();
         s.nextZone();
       },
       1, 29},
      {"next zone from column 56 goes to 57",
       [](TextScreen& s) {
         s.locate(1, 56);
         s.nextZone();
       },
       1, 57},
      {"next zone from column 57 ends the line",
       [](TextScreen& s) {
         s.locate(1, 57);
         s.nextZone();
       },
       2, 1},
      {"tab forward", [](TextScreen& s) { s.tab(25); }, 1, 25},
      {"tab backwards ends the line first",
       [](TextScreen& s) {
         s.locate(1, 30);
         s.tab(25);
       },
       2, 25},
      {"spaces wrap like text",
       [](TextScreen& s) {
         s.locate(1, 79);
         s.spaces(3);
       },
       2, 2},
      {"control 11 homes the cursor",
       [](TextScreen& s) {
         s.locate(5, 5);
         s.printText("\x0b");
       },
       1, 1},
      {"cursor right, left, up, down",
       [](TextScreen& s) {
         s.locate(5, 5);
         s.printText("\x1c\x1c\x1d\x1e\x1f\x1f");
       },
       6, 6},
      {"line end on row 24 stays on row 24",
       [](TextScreen& s) {
         s.locate(24, 10);
         s.lineEnd();
       },
       24, 1},
      {"line end on row 25 goes to row 24",
       [](TextScreen& s) {
         s.locate(25, 10);
         s.lineEnd();
       },
       24, 1},
      {"number zero takes three columns", [](TextScreen& s) { s.printNumber(0); }, 1, 4},
  };
  for (const auto& c : cases) {
    // A new screen has its cursor at row 1, column 1, which the cases without a locate rely on.
    TextScreen screen;
    c.print(screen);
    EXPECT_EQ(screen.row(), c.row) << c.name;
    EXPECT_EQ(screen.column(), c.column) << c.name;
  }
}

TEST(TextScreen, NumberFormat) {
  // A number has a place for its sign in front, blank unless it is negative, and a blank behind. A
  // fraction below one loses its leading zero, so 0.25 gives .25 between blanks.
  EXPECT_EQ(TextScreen::formatNumber(5), " 5 ");
  EXPECT_EQ(TextScreen::formatNumber(12), " 12 ");
  EXPECT_EQ(TextScreen::formatNumber(-3), "-3 ");
  EXPECT_EQ(TextScreen::formatNumber(0), " 0 ");
  EXPECT_EQ(TextScreen::formatNumber(1000000), " 1000000 ");
  EXPECT_EQ(TextScreen::formatNumber(2.5), " 2.5 ");
  EXPECT_EQ(TextScreen::formatNumber(0.25), " .25 ");
  EXPECT_EQ(TextScreen::formatNumber(-0.5), "-.5 ");
}

TEST(TextScreen, ScrollingKeepsRowTwentyFive) {
  TextScreen screen;
  screen.locate(1, 1);
  screen.printText("FIRST");
  screen.locate(2, 1);
  screen.printText("SECOND");
  screen.locate(25, 1);
  screen.printText("BOTTOM");
  // Set after the other rows are written, so that the row scrolled in can be told from them by its
  // attribute.
  screen.setColours(7, 1);
  screen.locate(24, 1);
  screen.printText("LAST");
  // With the cursor on row 24 this scrolls by one row: SECOND moves up to row 1 and LAST to row
  // 23.
  screen.lineEnd();
  EXPECT_EQ(screen.rowText(1).substr(0, 6), "SECOND");
  EXPECT_EQ(screen.rowText(23).substr(0, 4), "LAST");
  EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.cellAttribute(24, 1), 7 + 16 * 1) << "the new row takes the current colours";
  EXPECT_EQ(screen.rowText(25).substr(0, 6), "BOTTOM");
}

TEST(TextScreen, ManyScrollsKeepTheRowsInOrder) {
  TextScreen screen;
  // The line end after L24 is the first to scroll, so 50 lines scroll 27 times. Row 1 then shows
  // L28 and row 23 shows L50.
  for (int line = 1; line <= 50; ++line) screen.printLine("L" + std::to_string(line));
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(screen.rowText(row).substr(0, 3), "L" + std::to_string(row + 27)) << row;
  }
  EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
  TextScreen fresh;
  // These 23 lines fit without scrolling, so equality shows that earlier scrolls leave no trace in
  // the comparison.
  for (int line = 28; line <= 50; ++line) fresh.printLine("L" + std::to_string(line));
  EXPECT_TRUE(screen == fresh);
}

// Long runs are written many characters at a time; the screen must come out
// as if each character had been printed alone, wherever a control code or a
// byte above 127 falls in the run.
TEST(TextScreen, LongRunsMatchCharacterByCharacterPrinting) {
  for (std::size_t control = 0; control < 40; ++control) {
    std::string text;
    // Every third byte is above 127, from 0x80 at i = 0 to 0xA7 at i = 39. The others run from 'B'
    // to 'g', so the line feed set below is the only control code.
    for (std::size_t i = 0; i < 40; ++i) text += static_cast<char>(i % 3 == 0 ? 0x80 + i : 'A' + i);
    text[control] = '\n';
    // Makes the run longer than a row: with the line feed at position 0, 89 characters follow it
    // and must wrap.
    text += std::string(50, '\xB0');
    TextScreen whole;
    TextScreen single;
    // From column 1 no line end comes before the item, as for the single
    // characters.
    whole.locate(3, 1);
    single.locate(3, 1);
    whole.setColours(14, 1);
    single.setColours(14, 1);
    whole.printText(text);
    for (char c : text) single.printText(std::string(1, c));
    EXPECT_TRUE(whole == single) << "control at " << control;
    EXPECT_EQ(whole.row(), single.row());
    EXPECT_EQ(whole.column(), single.column());
  }
}

TEST(TextScreen, CellsTakeTheCurrentColours) {
  TextScreen screen;
  screen.setColours(15, 0);
  screen.printText("A");
  // The change must not reach cells already printed, so A keeps its 15.
  screen.setColours(1, 2);
  screen.printText("B");
  EXPECT_EQ(screen.cellAttribute(1, 1), 15);
  EXPECT_EQ(screen.cellAttribute(1, 2), 1 + 16 * 2);
  screen.setColours(15, 7);
  // Fills even cells that were not printed to with the current colours: the last one gets 15 + 16
  // * 7 = 127.
  screen.clear();
  EXPECT_EQ(screen.cellAttribute(25, 80), 15 + 16 * 7);
  EXPECT_EQ(screen.row(), 1);
}

TEST(TextScreen, OtherControlCodesAreGlyphs) {
  TextScreen screen;
  // These codes move nothing and clear nothing; each takes one cell like a letter, which brings
  // the cursor to column 6.
  screen.printText(std::string("\x10\x11\x16\x01\x1b", 5));
  EXPECT_EQ(screen.rowText(1).substr(0, 5), std::string("\x10\x11\x16\x01\x1b", 5));
  screen.printText("\x07");
  EXPECT_EQ(screen.column(), 6) << "the bell writes nothing";
}

TEST(TextScreen, FormFeedClearsAndTabGoesToTheNextStop) {
  TextScreen screen;
  // After AB the cursor is at column 3 and the next stop is column 9, so C lands there.
  screen.printText("AB\tC");
  EXPECT_EQ(screen.cellCharacter(1, 9), 'C');
  screen.printText("\x0c");
  EXPECT_EQ(screen.rowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

}  // namespace
}  // namespace morfeta
