/*
 * Checks the two yes-or-no prompts: which keys they accept, what they echo behind the question,
 * and where they leave the cursor and the colours. The prompts do not print the question, so each
 * test writes it first, by ask() or directly, and the prompt goes on from the cursor.
 * YesNoPrompt() returns its answer, while the strict one is checked through the text left in the
 * Answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/Answer.h"
#include "support/ConsoleFixture.h"
#include "widgets/YesNoPrompt.h"

namespace morfeta {
namespace {

using testing::ConsoleFixture;

constexpr Key kEnter = Key::ordinary(keys::kEnter);
constexpr Key kEscape = Key::ordinary(keys::kEscape);
constexpr Key ch(char c) { return Key::ordinary(static_cast<std::uint8_t>(c)); }

class YesNoPromptTest : public ConsoleFixture {
 protected:
  Answer answer;

  // Writes the question at row 5, column 29 in 7 on 0, as the callers do.
  void ask(const std::vector<Key>& script, const char* question = "Confermi ? ") {
    for (const Key& key : script) keys.key(key);
    screen.setColours(7, 0);
    screen.locate(5, 29);
    screen.printText(question);
  }
  // "Confermi ? " has 11 characters from column 29 to 39, so the echo starts at column 40, index
  // 39 of the row.
  std::string echo() const { return screen.rowText(5).substr(39, 2); }
};

struct PromptCase {
  const char* name;
  std::vector<Key> keys;
  YesNoAnswer answer;
  const char* echo;
};
void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }

// Escape answers No here, unlike in the strict prompt. In OtherKeysIgnored five keys are passed
// over before the s answers.
const PromptCase kPromptCases[] = {
    {"UpperS", {ch('S')}, YesNoAnswer::Yes, "Si"},
    {"LowerS", {ch('s')}, YesNoAnswer::Yes, "Si"},
    {"LowerN", {ch('n')}, YesNoAnswer::No, "No"},
    {"EscapeIsNo", {kEscape}, YesNoAnswer::No, "No"},
    // Del's scan code is the code of "S", keypad plus's that of "N".
    {"OtherKeysIgnored",
     {ch('x'), kEnter, ch('\x8D'), Key::withScan(keys::kDelete), Key::withScan(78), ch('s')},
     YesNoAnswer::Yes,
     "Si"},
};

class YesNoPromptKeys : public YesNoPromptTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(YesNoPromptKeys, AnswersAndEchoes) {
  ask(GetParam().keys);
  EXPECT_EQ(YesNoPrompt(console, answer), GetParam().answer);
  EXPECT_TRUE(keys.exhausted());
  EXPECT_EQ(echo(), GetParam().echo);
}

INSTANTIATE_TEST_SUITE_P(Keys, YesNoPromptKeys, ::testing::ValuesIn(kPromptCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Escape is ignored here like the other wrong keys, so the prompt waits six times and only the n
// ends it. The 25 characters of the question end at column 53, which puts the echo at index 53.
TEST_F(YesNoPromptTest, StrictPromptTakesOnlySAndN) {
  ask({kEscape, kEnter, Key::withScan(keys::kDelete), Key::withScan(keys::kUp), ch('x'), ch('n')},
      "Creo un nuovo archivio ? ");
  StrictYesNoPrompt(console, answer);
  EXPECT_TRUE(keys.exhausted());
  EXPECT_EQ(answer.text, "N");
  EXPECT_EQ(screen.rowText(5).substr(53, 3), "NO ");
  EXPECT_EQ(keys.waits().size(), 6u);

  ask({ch('s')}, "Creo un nuovo archivio ? ");
  StrictYesNoPrompt(console, answer);
  EXPECT_EQ(answer.text, "S");
  EXPECT_EQ(screen.rowText(5).substr(53, 3), "SI ");
}

TEST_F(YesNoPromptTest, PastedKeysAnswerNoQuestion) {
  // The paste starts with S, so if pasted keys counted the answer would be Yes and keys would be
  // left over. Only the typed n may decide.
  keys.paste("Sn\x1BSN\r").type("n");
  ask({}, "Confermi ? ");
  EXPECT_EQ(YesNoPrompt(console, answer), YesNoAnswer::No);
  EXPECT_TRUE(keys.exhausted());

  keys.paste("SN").type("s");
  ask({}, "Creo un nuovo archivio ? ");
  StrictYesNoPrompt(console, answer);
  // Pasted and typed keys both lead to S here, so only this check shows that the paste was read
  // and dropped.
  EXPECT_TRUE(keys.exhausted());
  EXPECT_EQ(answer.text, "S");
}

TEST_F(YesNoPromptTest, EchoIsBrightAndTheQuestionColourComesBack) {
  keys.type("s");
  screen.setColours(14, 1);
  screen.locate(5, 29);
  screen.printText("Confermi ? ");
  screen.setColours(3, 0);  // whatever is current, the question's colour wins
  YesNoPrompt(console, answer);
  // 0x0F is colour 15 on 0, whatever colours the question has.
  EXPECT_EQ(screen.cellAttribute(5, 40), 0x0F);
  EXPECT_EQ(screen.cellAttribute(5, 41), 0x0F);
  EXPECT_EQ(screen.foreground(), 14);
  EXPECT_EQ(screen.background(), 1);
  // The line end follows the echo.
  EXPECT_EQ(screen.row(), 6);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(YesNoPromptTest, LineEndScrollsOnRowTwentyFourAndIsLeftOutOnRowTwentyFive) {
  screen.locate(1, 1);
  screen.printText("prima riga");
  keys.type("n");
  screen.locate(24, 1);
  screen.printText("Annullo  ? ");
  YesNoPrompt(console, answer);
  // The line end on row 24 moves the screen up by one: the question goes to row 23, the text of
  // row 1 is lost, and the cursor stays on row 24.
  EXPECT_EQ(screen.rowText(23).substr(0, 13), "Annullo  ? No");
  EXPECT_EQ(screen.rowText(1).substr(0, 10), std::string(10, ' '));
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);

  keys.type("n");
  screen.locate(25, 1);
  screen.printText("Aggiungo ? ");
  YesNoPrompt(console, answer);
  EXPECT_EQ(screen.rowText(25).substr(0, 13), "Aggiungo ? No");
  EXPECT_EQ(screen.row(), 25);
  // Nothing scrolls on row 25: 11 characters of question and two of echo end at column 13, and the
  // cursor stays right behind them.
  EXPECT_EQ(screen.column(), 14);
  EXPECT_EQ(screen.foreground(), 7);
}

}  // namespace
}  // namespace morfeta
