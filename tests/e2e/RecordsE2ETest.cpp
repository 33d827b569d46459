#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/ArchiveFiles.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

const std::string kFieldMark = "\u25BA";  // the left end mark of an entry field

bool blank(const std::string& row) { return row.find_first_not_of(' ') == std::string::npos; }

// The lowest row with something on it: during the insertion the newest
// entry field or question always stands there.
std::string lastUsedRow(const std::vector<std::string>& rows) {
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (!blank(*row)) return *row;
  }
  return {};
}

bool waitForNoteField(const Tmux& term, const std::string& number) {
  return term.waitUntil([&](const std::vector<std::string>& rows) {
    return lastUsedRow(rows).starts_with(number + " " + kFieldMark);
  });
}

bool waitForConfirmation(const Tmux& term) {
  return term.waitUntil([](const std::vector<std::string>& rows) {
    const std::string row = lastUsedRow(rows);
    return row.substr(0, 39) == std::string(28, ' ') + "Confermi ? " && blank(row.substr(39));
  });
}

// Past the credits (any key ends them) and into "Inserimento", the first
// entry of the main menu.
void openInsertion(Tmux& term) {
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.press("Space");
  ASSERT_TRUE(term.waitFor("Inserimento")) << term.dump();
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
}

void typeNote(Tmux& term, const std::string& text, const std::string& answer,
              const std::string& nextNumber) {
  term.type(text);
  term.press("Enter");
  ASSERT_TRUE(waitForConfirmation(term)) << term.dump();
  term.type(answer);
  ASSERT_TRUE(waitForNoteField(term, nextNumber)) << term.dump();
}

TEST(RecordsEndToEnd, ConfirmedNotesSurviveAKilledInsertion) {
  ScratchDirectory scratch;
  scratch.writeFile("DESCRIVE.MRF", "PROVA\r\n 2 \r\n\r\nConfiguraPIC");
  scratch.writeFile("PROVA.MRF", storedRecord("UNO") + storedRecord("DUE"));

  {
    Tmux term(scratch.path());
    openInsertion(term);
    ASSERT_TRUE(waitForNoteField(term, "0003")) << term.dump();
    typeNote(term, "primo appunto", "s", "0004");
    typeNote(term, "rifiutato", "n", "0004");
    typeNote(term, "citt\u00E0 vecchia", "s", "0005");
    // Killed in the middle of the next note, without leaving the insertion.
    term.type("perso");
    term.kill(SIGKILL);
    EXPECT_EQ(term.waitForExit(), 128 + SIGKILL);
  }

  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "PROVA\r\n 4 \r\n\r\nConfiguraPIC\r\n");
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecord("UNO") + storedRecord("DUE") +
                                               storedRecord("PRIMO APPUNTO") +
                                               storedRecord("CITT\x85 VECCHIA"));

  Tmux term(scratch.path());
  openInsertion(term);
  ASSERT_TRUE(waitForNoteField(term, "0005")) << term.dump();
  const std::string shown = "0004  CITT\u00E0 VECCHIA";
  EXPECT_EQ(term.row(6).substr(0, shown.size()), shown) << term.dump();
  EXPECT_TRUE(blank(term.row(6).substr(shown.size()))) << term.dump();
  EXPECT_TRUE(term.row(12).starts_with("0005 " + kFieldMark)) << term.dump();
}

// "Aggiornamento" from the main menu: record `number` extended by `words`
// and confirmed, or only shown when `words` is empty; then back to the
// menu.
void updateByNumber(Tmux& term, const std::string& number, const std::string& words) {
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.press("Space");
  ASSERT_TRUE(term.waitFor("Aggiornamento")) << term.dump();
  term.type("a\r");
  ASSERT_TRUE(term.waitFor("Numero record ? ")) << term.dump();
  term.type(number + "\r");
  ASSERT_TRUE(term.waitFor("Annullo  ? ")) << term.dump();
  if (words.empty()) return;
  term.type("n");
  ASSERT_TRUE(term.waitFor("Aggiungo ? ")) << term.dump();
  term.type("s" + words + "\r");
  ASSERT_TRUE(waitForConfirmation(term)) << term.dump();
  term.type("s\r");
  ASSERT_TRUE(term.waitFor("Immette i nuovi records")) << term.dump();
}

// A note changed by mistake in the full screen comes back with --undo from
// the shell, and the full screen then shows the old note.
TEST(RecordsEndToEnd, AnUpdateTakenBackFromTheShellShowsTheOldNoteAgain) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO", "DUE"});
  {
    Tmux term(scratch.path());
    ASSERT_NO_FATAL_FAILURE(updateByNumber(term, "2", "sbagliato"));
    term.kill(SIGKILL);
    EXPECT_EQ(term.waitForExit(), 128 + SIGKILL);
  }
  ASSERT_EQ(scratch.readFile("PROVA.MRF"), storedRecords({"UNO", "DUE SBAGLIATO"}));
  {
    Tmux::Options undo;
    undo.arguments = {"--undo"};
    Tmux shell(scratch.path(), undo);
    EXPECT_EQ(shell.waitForExit(), 0) << shell.dump();
    EXPECT_TRUE(shell.waitFor("DUE \u2192 DUE SBAGLIATO")) << shell.dump();
  }
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecords({"UNO", "DUE"}));
  Tmux term(scratch.path());
  ASSERT_NO_FATAL_FAILURE(updateByNumber(term, "2", ""));
  EXPECT_TRUE(term.waitUntil([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      if (row == "DUE" + std::string(77, ' ')) return true;
    }
    return false;
  })) << term.dump();
}

}  // namespace
}  // namespace morfeta::testing
