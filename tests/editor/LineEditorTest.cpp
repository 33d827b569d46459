/*
 * Feeds scripted keys to the line editor on a headless console and checks the answer, the field as
 * it was drawn during the typing, and what stays on the screen afterwards. The editor does its
 * whole work in its constructor, so the keys must be queued, ending with Enter, before it runs.
 * Screens from the middle of the typing come from the backend's record, the final one from the
 * console.
 */
#include <gtest/gtest.h>

#include "console/HeadlessBackend.h"
#include "editor/LineEditor.h"
#include "support/ScreenAfter.h"

namespace morfeta {
namespace {

using testing::screenAfter;

class LineEditorTest : public ::testing::Test {
 protected:
  // Runs the editor at row 5, column 10 with the scripted keys.
  void edit(int width, EntryMode mode) {
    screen().locate(5, 10);
    LineEditor(console, answer, width, mode);
  }
  TextScreen& screen() { return console.screen(); }

  // The console is built from the keys and the clock, so both must be declared before it.
  HeadlessBackend keys;
  FakeClock clock;
  Console console{keys, clock};
  Answer answer;
};

TEST_F(LineEditorTest, DrawsTheFieldWithItsMarksAndCursor) {
  keys.type("ab").enter();
  edit(4, EntryMode::TextMode);
  const TextScreen& first = keys.waits().front();
  // A field of width 4 takes six columns: the left mark at 10, the cells at 11 to 14 and the right
  // mark at 15.
  EXPECT_EQ(first.rowText(5).substr(9, 6), "\x10\x16   \x11");
  for (int column = 10; column <= 15; ++column) {
    EXPECT_EQ(first.cellAttribute(5, column), 1 + 16 * 2) << column;
  }
  EXPECT_EQ(first.row(), 5);
  EXPECT_EQ(first.column(), 11) << "the cursor stands on the cursor mark";
  // clang-format off
  EXPECT_EQ(screenAfter(keys, "ab").rowText(5).substr(9, 6), "\x10" "ab\x16 \x11");
  // clang-format on
}

// A paste types into the field as the keys would, its Enter included.
TEST_F(LineEditorTest, PastedKeysTypeIntoTheField) {
  keys.paste("ab\bc\r");
  edit(8, EntryMode::TextMode);
  EXPECT_EQ(answer.text, "ac      ");
  EXPECT_TRUE(keys.exhausted());
}

TEST_F(LineEditorTest, AcceptedAnswerIsRedrawnInBrightWhite) {
  keys.type("abc").enter();
  edit(8, EntryMode::TextMode);
  EXPECT_EQ(answer.text, "abc     ");
  // Both marks are blanked, so the eight cells stand between two spaces. The cursor then goes to
  // the start of the next row and the colour returns to 7.
  EXPECT_EQ(screen().rowText(5).substr(9, 10), " abc      ");
  EXPECT_EQ(screen().cellAttribute(5, 10), 15);
  EXPECT_EQ(screen().cellAttribute(5, 19), 15);
  EXPECT_EQ(screen().row(), 6);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(screen().currentAttribute(), 7);
}

// Rubbing out everything typed counts as empty, the same as Enter alone. Typed spaces do not: in
// KeyRules they give an answer padded to the width.
TEST_F(LineEditorTest, EmptyAnswerShowsTheEqualsSignInTheLastCell) {
  const char* scripts[] = {"", "ab\b\b"};
  for (const char* script : scripts) {
    keys.type(script).enter();
    edit(4, EntryMode::TextMode);
    EXPECT_EQ(answer.text, "") << script;
    EXPECT_EQ(answer.value, 0);
    EXPECT_EQ(screen().rowText(5).substr(9, 6), "    = ") << script;
    EXPECT_EQ(screen().cellAttribute(5, 14), 15);
  }
}

// An asterisk types three zeros when they fit: with width 4, "1*" gives 1000, but "12*" has only
// two cells left and keeps the asterisk itself. In a full field it is dropped, as other characters
// are. Commas, colons, quotes and the control codes tried here are dropped too, while bytes above
// 127 are kept.
TEST_F(LineEditorTest, KeyRules) {
  // clang-format off
  const struct {
    const char* typed;
    int width;
    const char* text;
  } cases[] = {
      {"*", 4, "000 "},         {"1*", 4, "1000"},        {"12*", 4, "12* "},
      {"123*", 4, "123*"},      {"1234*", 4, "1234"},     {"A*B", 72, "A000B"},
      {"a,b:c\"d", 8, "abcd    "}, {"ab\x1b\t\x03", 8, "ab      "}, {"   ", 4, "    "},
      {"abcdef", 4, "abcd"},    {"abcd\bx", 4, "abcx"},    {"\x85\x8a", 4, "\x85\x8a  "},
  };
  // clang-format on
  for (const auto& c : cases) {
    keys.type(c.typed).enter();
    edit(c.width, EntryMode::TextMode);
    EXPECT_EQ(answer.text,
              std::string(c.text) + std::string(c.width - std::string(c.text).size(), ' '))
        << c.typed;
  }
}

TEST_F(LineEditorTest, ExtendedKeysAreIgnored) {
  keys.type("a").extended(keys::kLeft).extended(keys::kDelete).type("b").enter();
  edit(4, EntryMode::TextMode);
  EXPECT_EQ(answer.text, "ab  ");
}

// In a full field the cursor mark stands where the right mark was; one backspace moves it back
// into the last cell.
TEST_F(LineEditorTest, BackspaceOnAFullFieldShowsTheRightMarkAgain) {
  keys.type("abcd\b").enter();
  edit(4, EntryMode::TextMode);
  const TextScreen& full = screenAfter(keys, "abcd");
  // clang-format off
  EXPECT_EQ(full.rowText(5).substr(9, 6), "\x10" "abcd\x16");
  const TextScreen& after = screenAfter(keys, "abcd\b");
  EXPECT_EQ(after.rowText(5).substr(9, 6), "\x10" "abc\x16\x11");
  // clang-format on
}

// The value keeps its fraction, while the text is cut toward zero and aligned right: "-3.7" gives
// the value -3.7 and the text "  -3".
TEST_F(LineEditorTest, NumberModeAnswers) {
  // clang-format off
  const struct {
    const char* typed;
    double value;
    const char* text;
  } cases[] = {
      {"12", 12, "  12"}, {"2.6", 2.6, "   2"}, {"-7", -7, "  -7"},   {"12AB", 12, "  12"},
      {"ABC", 0, "   0"}, {"&H1F", 31, "  31"}, {"-3.7", -3.7, "  -3"}, {"9999", 9999, "9999"},
  };
  // clang-format on
  for (const auto& c : cases) {
    keys.type(c.typed).enter();
    edit(4, EntryMode::NumberMode);
    EXPECT_DOUBLE_EQ(answer.value, c.value) << c.typed;
    EXPECT_EQ(answer.text, c.text) << c.typed;
  }
}

TEST_F(LineEditorTest, NumberTextKeepsOnlyTheLastCharacters) {
  EXPECT_EQ(numberFieldText(123456, 4), "3456");
  // For huge and infinite numbers only the length counts: the text must still fill the field
  // exactly.
  EXPECT_EQ(numberFieldText(1e300, 8).size(), 8u);
  EXPECT_EQ(numberFieldText(-1.0 / 0.0, 4).size(), 4u);
}

// The left mark is at column 6, the cells run from 7 to 78 and the right mark is at 79.
TEST_F(LineEditorTest, FieldAtColumnSixOfWidth72) {
  keys.type("x").enter();
  screen().locate(7, 6);
  LineEditor(console, answer, 72, EntryMode::TextMode);
  const TextScreen& first = keys.waits().front();
  EXPECT_EQ(first.cellCharacter(7, 6), 16);
  EXPECT_EQ(first.cellCharacter(7, 79), 17);
  EXPECT_EQ(screen().cellCharacter(7, 7), 'x');
  EXPECT_EQ(screen().cellAttribute(7, 79), 15);
  EXPECT_EQ(screen().row(), 8);
}

TEST_F(LineEditorTest, FieldOnTheBottomRowScrolls) {
  screen().locate(24, 1);
  screen().printText("? ? ");
  keys.type("x").enter();
  LineEditor(console, answer, 4, EntryMode::TextMode);
  // Accepting the answer on row 24 scrolls the text up by one, so the field ends on row 23 and the
  // cursor stays on row 24.
  EXPECT_EQ(screen().rowText(23).substr(0, 10), "? ?  x    ");
  EXPECT_EQ(screen().row(), 24);
  EXPECT_EQ(screen().column(), 1);
}

}  // namespace
}  // namespace morfeta
