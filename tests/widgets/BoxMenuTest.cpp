/*
 * Drives BoxMenu with scripted keys on the fixture's console and checks the choice, the answer
 * text and the screen. setMenu() fills the settings; run() then queues the keys, places the cursor
 * and calls the menu, so setMenu() has to come first. The rules for moving and choosing are a
 * table of cases run by one parameterized test. The tests after it cover what the menu draws and
 * the state it leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/Answer.h"
#include "support/ConsoleFixture.h"
#include "support/ScreenAfter.h"
#include "widgets/BoxMenu.h"
#include "widgets/MenuSettings.h"

namespace morfeta {
namespace {

using testing::screenAfter;

using testing::ConsoleFixture;

constexpr Key kUp = Key::withScan(keys::kUp);
constexpr Key kDown = Key::withScan(keys::kDown);
constexpr Key kEnter = Key::ordinary(keys::kEnter);
constexpr Key kEscape = Key::ordinary(keys::kEscape);
constexpr Key ch(char c) { return Key::ordinary(static_cast<std::uint8_t>(c)); }
constexpr Key pasted(Key key) {
  key.pasted = true;
  return key;
}

const std::string kLine = "\xC4\xC4\xC4\xC4";  // captions drawn as a separator

class BoxMenuTest : public ConsoleFixture {
 protected:
  MenuSettings menu;
  Answer answer;

  // `helpLines` may be shorter than `captions`; entries without one get an empty help text.
  void setMenu(const std::vector<std::string>& captions,
               const std::vector<std::string>& helpLines = {}) {
    menu.screenWidth = 80;
    menu.boxWidth = 25;
    menu.boxColour = 4;
    std::vector<MenuEntry> entries;
    for (std::size_t i = 0; i < captions.size(); ++i) {
      entries.push_back({captions[i].c_str(), i < helpLines.size() ? helpLines[i].c_str() : ""});
    }
    menu.setEntries(entries);
  }
  // The keys are queued before the call because the menu reads them until one ends it. The first
  // caption appears where the cursor stands, at row 10 and column 29. A key left unread means that
  // the menu ended too early, and fails the test.
  int run(const std::vector<Key>& script) {
    for (const Key& key : script) keys.key(key);
    screen.locate(10, 29);
    BoxMenu(console, menu, answer);
    EXPECT_TRUE(keys.exhausted());
    return menu.choice;
  }
};

struct KeyCase {
  const char* name;
  std::vector<std::string> captions;
  std::vector<Key> keys;
  int choice;
};
// GoogleTest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kFive = {"Alfa", "Beta", "Gamma", "Delta", "Epsilon"};

// Choices count from 1, and 0 means Escape. In StepOverPastLastWrapsToFirst the first move goes
// from 1 to 2; the second meets the separator at 3, steps on to 4, past the end, and wraps to 1.
// In TwoSeparatorsNotBothSkipped the move from 1 steps over 2 and stays on 3, itself a separator.
// A typed letter is raised to a capital but the caption is not, so "alfa" is out of reach of both
// a and A. Scan code 83 is also the code of S, yet it must not choose "Stop".
const KeyCase kKeyCases[] = {
    {"EnterChoosesFirst", kFive, {kEnter}, 1},
    {"CursorDown", kFive, {kDown, kDown, kEnter}, 3},
    {"CursorUpFromFirstWraps", kFive, {kUp, kEnter}, 5},
    {"CursorDownFromLastWraps", kFive, {kDown, kDown, kDown, kDown, kDown, kEnter}, 1},
    {"KeypadTwoAndPlusGoDown", kFive, {ch('2'), ch('+'), kEnter}, 3},
    {"KeypadEightAndMinusGoUp", kFive, {ch('8'), ch('-'), kEnter}, 4},
    {"SevenGoesToFirst", kFive, {kDown, kDown, kDown, ch('7'), kEnter}, 1},
    {"OneGoesToLast", kFive, {kDown, ch('1'), kEnter}, 5},
    {"UpperCaseLetter", kFive, {ch('G'), kEnter}, 3},
    {"LowerCaseLetter", kFive, {ch('d'), kEnter}, 4},
    {"LetterOfNoCaptionChangesNothing", kFive, {kDown, ch('Z'), kEnter}, 2},
    {"LaterOfTwoCaptionsWins", {"Alfa", "Beta", "Bravo", "Carlo"}, {ch('b'), kEnter}, 3},
    {"LowerCaseCaptionNeverReached", {"Beta", "alfa"}, {ch('a'), ch('A'), kEnter}, 1},
    {"AccentedLetterComparedUnchanged", {"Alfa", "\x85 la carte"}, {ch('\x85'), kEnter}, 2},
    {"ExtendedKeyNeverMatchesLetter", {"Alfa", "Stop"}, {Key::withScan(83), kEnter}, 1},
    {"CursorUpIsNotLetterH", {"Help", "Beta", "Gamma"}, {kDown, kDown, kUp, kEnter}, 2},
    {"OtherExtendedKeysIgnored", kFive, {Key::withScan(keys::kHome), kEnter}, 1},
    {"EscapeGivesZero", kFive, {kDown, kDown, kEscape}, 0},
    {"PastedKeysAreDropped",
     kFive,
     {pasted(kEscape), pasted(ch('c')), pasted(kDown), pasted(ch('d')), pasted(kEnter), kDown,
      kEnter},
     2},
    // Separator captions (code 196) are stepped over by single moves only.
    {"SeparatorSteppedOverDown", {"Alfa", kLine, "Gamma", "Delta"}, {kDown, kEnter}, 3},
    {"SeparatorSteppedOverUp", {"Alfa", kLine, "Gamma", "Delta"}, {kDown, kUp, kEnter}, 1},
    {"SeparatorSteppedOverByPlusMinus", {"Alfa", kLine, "Gamma"}, {ch('+'), ch('-'), kEnter}, 1},
    {"SeparatorSteppedOverByTwoEight", {"Alfa", kLine, "Gamma"}, {ch('2'), ch('8'), kEnter}, 1},
    {"SeparatorNotSkippedByWrapUp", {"Alfa", "Beta", kLine}, {kUp, kEnter}, 3},
    {"SeparatorNotSkippedByWrapDown", {kLine, "Beta", "Gamma"}, {kDown, kDown, kDown, kEnter}, 1},
    {"SeparatorNotSkippedByOne", {"Alfa", "Beta", kLine}, {ch('1'), kEnter}, 3},
    {"SeparatorNotSkippedBySeven", {kLine, "Beta"}, {kDown, ch('7'), kEnter}, 1},
    {"SeparatorNotSkippedByLetter", {"Alfa", kLine}, {ch('\xC4'), kEnter}, 2},
    {"TwoSeparatorsNotBothSkipped", {"Alfa", kLine, kLine, "Delta"}, {kDown, kEnter}, 3},
    {"StepOverPastLastWrapsToFirst", {"Alfa", "Beta", kLine}, {kDown, kDown, kEnter}, 1},
};

class BoxMenuKeys : public BoxMenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(BoxMenuKeys, GivesTheExpectedChoice) {
  setMenu(GetParam().captions);
  EXPECT_EQ(run(GetParam().keys), GetParam().choice);
}

// The case names become test names, so they must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Rules, BoxMenuKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(BoxMenuTest, KeyJustReadIsLeftInTheAnswer) {
  setMenu(kFive);
  std::vector<std::string> answers;
  // Called at each wait for a key, so every entry shows what the key before it left. Three keys
  // give three entries; the Escape shows only after the return.
  keys.onWait = [&](const TextScreen&) { answers.push_back(answer.text); };
  answer.text = "old";
  run({kDown, ch('b'), kEscape});
  // Empty before the first key; an extended key is a zero and its scan code.
  EXPECT_EQ(answers, (std::vector<std::string>{"", std::string("\0P", 2), "b"}));
  EXPECT_EQ(answer.text, "\x1B");
}

// The column is half of the width less the length, a half going to the even neighbour: 80 and 37
// give 21.5, so 22, while 80 and 43 give 18.5, so 18.
TEST(HelpLineColumn, CentresWithHalvesToEven) {
  EXPECT_EQ(helpLineColumn(80, 37), 22);
  EXPECT_EQ(helpLineColumn(80, 43), 18);
  EXPECT_EQ(helpLineColumn(80, 47), 16);
  EXPECT_EQ(helpLineColumn(80, 13), 34);
  EXPECT_EQ(helpLineColumn(80, 45), 18);  // 17.5 goes to 18
  EXPECT_EQ(helpLineColumn(80, 39), 20);  // 20.5 goes to 20
}

TEST_F(BoxMenuTest, HelpLineIsCentredOnAClearedRow) {
  const std::string longHelp(47, 'L');
  const std::string shortHelp(37, 's');
  setMenu({"Alfa", "Beta", "Gamma"}, {longHelp, shortHelp, std::string(43, 'm')});
  run({kDown, kDown, kEnter});
  ASSERT_EQ(keys.waits().size(), 3u);
  // The captions fill rows 10 to 12 and the frame closes on row 13; the help stands four rows
  // below that, on 17.
  const int helpRow = 10 + 3 + 4;
  const auto helpRowOf = [&](std::size_t wait) { return keys.waits()[wait].rowText(helpRow); };
  // A text at column 16 has 15 blanks before it; with 47 letters, 18 remain to fill the 80
  // columns.
  EXPECT_EQ(helpRowOf(0), std::string(15, ' ') + longHelp + std::string(18, ' '));
  // The shorter text leaves nothing of the longer one.
  EXPECT_EQ(helpRowOf(1), std::string(21, ' ') + shortHelp + std::string(22, ' '));
  EXPECT_EQ(helpRowOf(2), std::string(17, ' ') + std::string(43, 'm') + std::string(20, ' '));
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(screenAfter(keys, {kDown}).cellAttribute(helpRow, column), 0x70) << column;
  }
  // Colours left at 0 on 7, cursor behind the help text.
  EXPECT_EQ(screen.foreground(), 0);
  EXPECT_EQ(screen.background(), 7);
  EXPECT_EQ(screen.row(), helpRow);
  // The last text starts at column 18 and has 43 letters, so the cursor rests on column 61.
  EXPECT_EQ(screen.column(), 18 + 43);
}

TEST_F(BoxMenuTest, CaptionsCentredWithOddBlankOnTheRight) {
  setMenu({"Help", "Tabulati", std::string(25, 'W')});
  run({kEnter});
  const std::string row10 = screen.rowText(10);
  // Column 29 is index 28 of the row's text. "Help" leaves 21 of the 25 columns, 10 on the left
  // and 11 on the right.
  EXPECT_EQ(row10.substr(28, 25), std::string(10, ' ') + "Help" + std::string(11, ' '));
  EXPECT_EQ(screen.rowText(11).substr(28, 25),
            std::string(8, ' ') + "Tabulati" + std::string(9, ' '));
  EXPECT_EQ(screen.rowText(12).substr(28, 25), std::string(25, 'W'));
  // The highlight covers the whole width of the box, the others are 7 on the box colour.
  for (int column = 29; column <= 53; ++column) {
    // The background is the upper hexadecimal digit: 0x70 is 0 on 7, and 0x47 is 7 on colour 4
    // from setMenu().
    EXPECT_EQ(screen.cellAttribute(10, column), 0x70);
    EXPECT_EQ(screen.cellAttribute(11, column), 0x47);
  }
}

TEST_F(BoxMenuTest, EntriesAndCaptionsBeyondTheCountAreNotShown) {
  setMenu({"Alfa", "Beta", "Gamma"});
  menu.entryCount = 2;  // "Gamma" is left over from a larger menu
  // G finds nothing and the two moves go from 1 to 2 and back to 1. Were "Gamma" still reachable,
  // the same keys would end on 2.
  EXPECT_EQ(run({ch('G'), kDown, kDown, kEnter}), 1);
  // The bottom of the frame takes the row of the third caption; the 27 columns from 28 on are the
  // box and its two corners.
  EXPECT_EQ(screen.rowText(12).substr(27, 27), "\xC8" + std::string(25, '\xCD') + "\xBC");
}

}  // namespace
}  // namespace morfeta
