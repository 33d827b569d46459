#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/ArchiveFiles.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

// The keys the terminal itself gives a meaning to, and keys held with
// modifiers, in the real program on a real terminal.
class KeysInTerminal : public ::testing::Test {
 protected:
  KeysInTerminal() {
    scratch.writeFile("DESCRIVE.MRF", "PROVA\r\n 0 \r\n\r\nConfiguraPIC\r\n");
    scratch.writeFile("PROVA.MRF", "");
  }

  static bool atMainScreen(const Tmux& term) {
    return term.waitFor("Immette i nuovi records nell'archivio");
  }
  // Past the credits with `key` and on to the main screen.
  static void reachMainScreen(Tmux& term, const char* key = "Space") {
    ASSERT_TRUE(term.waitFor("Ortavi Sistemi Informatici")) << term.dump();
    term.press(key);
    ASSERT_TRUE(atMainScreen(term)) << term.dump();
  }
  static void openInsertion(Tmux& term) {
    ASSERT_NO_FATAL_FAILURE(reachMainScreen(term));
    term.press("Enter");
    ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
    ASSERT_TRUE(term.waitFor("0001 \u25BA")) << term.dump();
  }
  // The program under an interactive shell with job control, as a user
  // starts it, so that it can be suspended and brought back with fg.
  static Tmux::Options underShell() {
    Tmux::Options options;
    options.program = "bash";
    options.arguments = {"--norc", "--noprofile", "--noediting", "-i"};
    return options;
  }
  static void startFromShell(Tmux& term) {
    const char* program = std::getenv("MORFETA_BINARY");
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(term.waitFor("bash")) << term.dump();
    term.type("PS1='$ '");
    term.press("Enter");
    ASSERT_TRUE(term.waitFor("$ ")) << term.dump();
    term.type(program);
    term.press("Enter");
  }
  // The status the program ended with, as the shell reports it.
  static bool shellReportsStatus(Tmux& term, int status) {
    const bool leftFullScreen =
        term.waitUntil([&](const std::vector<std::string>&) { return !term.fullScreen(); });
    if (!leftFullScreen) return false;
    // The shell's own prompt, once the program has really ended: keys typed
    // before it would reach a program still finishing.
    const bool prompted = term.waitUntil([](const std::vector<std::string>& rows) {
      for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const std::size_t end = row->find_last_not_of(' ');
        if (end == std::string::npos) continue;
        return row->substr(0, end + 1) == "$";
      }
      return false;
    });
    if (!prompted) return false;
    term.type("echo status=$?");
    term.press("Enter");
    // The command shows as typed: the terminal echoes and edits lines again.
    return term.waitFor("$ echo status=$?") && term.waitFor("status=" + std::to_string(status));
  }

  ScratchDirectory scratch;
};

TEST_F(KeysInTerminal, AltWithALetterAnswersNoQuestionAndTypesNothing) {
  Tmux term(scratch.path());
  ASSERT_NO_FATAL_FAILURE(openInsertion(term));
  term.type("nota");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Confermi ? ")) << term.dump();
  term.press("M-s");
  term.press("M-n");
  term.type("s");
  ASSERT_TRUE(term.waitFor("Confermi ? Si")) << term.dump();
  ASSERT_TRUE(term.waitFor("0002 \u25BA\u25AC ")) << term.dump();
  term.press("M-x");
  term.press("Enter");
  ASSERT_TRUE(atMainScreen(term)) << term.dump();
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecord("NOTA"));
}

TEST_F(KeysInTerminal, CursorKeysHeldWithCtrlEndTheCreditsAndLeaveAHelpPage) {
  Tmux term(scratch.path());
  ASSERT_NO_FATAL_FAILURE(reachMainScreen(term, "C-Right"));
  term.type("h");
  ASSERT_TRUE(term.waitFor("Help in linea")) << term.dump();
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("sul archivio in prova.")) << term.dump();
  term.press("C-Right");
  ASSERT_TRUE(term.waitFor("nella stessa path due archivi dello stesso tipo.")) << term.dump();
  term.press("S-Down");
  ASSERT_TRUE(atMainScreen(term)) << term.dump();
}

TEST_F(KeysInTerminal, APastedListFillsOneFieldAndAnswersNoQuestion) {
  Tmux term(scratch.path());
  ASSERT_NO_FATAL_FAILURE(openInsertion(term));
  term.pasteBracketed("Primo\nSecondo\nTerzo nuovo\n");
  ASSERT_TRUE(term.waitFor("Confermi ? ")) << term.dump();
  EXPECT_TRUE(term.waitFor(" Primo ")) << term.dump();
  // Nothing answered: the question waits, no second field is offered.
  term.pasteBracketed("S\n");
  term.type("n");
  ASSERT_TRUE(term.waitFor("Confermi ? No")) << term.dump();
  ASSERT_TRUE(term.waitFor("0001 \u25BA\u25AC ")) << term.dump();
  EXPECT_EQ(term.screen()[6].substr(0, 12), "0001  Primo ") << term.dump();
  term.press("Enter");
  ASSERT_TRUE(atMainScreen(term)) << term.dump();
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), "");
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "PROVA\r\n 0 \r\n\r\nConfiguraPIC\r\n");

  // Leaving the full screen turns the brackets off: a paste into the
  // terminal afterwards comes as plain text.
  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Confermo")) << term.dump();
  term.press("Down");
  term.press("Enter");
  ASSERT_EQ(term.waitForExit(), 0) << term.dump();
  term.pasteBracketed("DOPO");
  ASSERT_TRUE(term.waitFor("DOPO")) << term.dump();
  EXPECT_TRUE(term.waitForAbsence("200~")) << term.dump();
}

// A paste that would leave the program from the main menu (Esc, the
// letter of "Confermo", Enter) picks nothing: only the typed Enter after it
// opens the first entry.
TEST_F(KeysInTerminal, APasteDrivesNoMenu) {
  Tmux term(scratch.path());
  ASSERT_NO_FATAL_FAILURE(reachMainScreen(term));
  term.pasteBracketed("\033c\n");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
  EXPECT_TRUE(term.waitFor("0001 \u25BA")) << term.dump();
}

TEST_F(KeysInTerminal, CtrlLDrawsASpoiltScreenAgain) {
  Tmux term(scratch.path());
  ASSERT_NO_FATAL_FAILURE(reachMainScreen(term));
  const std::vector<std::string> mainScreen = term.screen();
  term.writeToTerminal("\033[2J\033[1;1HMESSAGGIO DI UN ALTRO PROGRAMMA");
  ASSERT_TRUE(term.waitFor("MESSAGGIO DI UN ALTRO")) << term.dump();
  term.press("C-l");
  EXPECT_TRUE(term.waitUntil([&](const std::vector<std::string>& rows) {
    return rows == mainScreen;
  })) << term.dump();
  // The menu took no key from it.
  term.press("Enter");
  EXPECT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
}

TEST_F(KeysInTerminal, CtrlZSuspendsAndFgBringsTheWholeScreenBack) {
  Tmux term(scratch.path(), underShell());
  ASSERT_NO_FATAL_FAILURE(startFromShell(term));
  ASSERT_NO_FATAL_FAILURE(reachMainScreen(term));
  const std::vector<std::string> mainScreen = term.screen();

  term.press("C-z");
  ASSERT_TRUE(term.waitFor("Stopped")) << term.dump();
  EXPECT_FALSE(term.fullScreen());
  // The shell's terminal takes a paste as plain text again.
  term.pasteBracketed("INCOLLATO");
  ASSERT_TRUE(term.waitFor("INCOLLATO")) << term.dump();
  EXPECT_TRUE(term.waitForAbsence("200~")) << term.dump();
  term.press("C-u");

  term.type("fg");
  term.press("Enter");
  ASSERT_TRUE(term.waitUntil([&](const std::vector<std::string>& rows) {
    return rows == mainScreen;
  })) << term.dump();
  EXPECT_TRUE(term.fullScreen());
  // It goes on as before: the menu still answers.
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
  term.press("Enter");
  ASSERT_TRUE(atMainScreen(term)) << term.dump();
  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Confermo")) << term.dump();
  term.press("Down");
  term.press("Enter");
  EXPECT_TRUE(shellReportsStatus(term, 0)) << term.dump();
}

// Typed with Caps Lock on, a capital that the code page lacks is kept as
// its small letter; one it holds keeps its own code.
TEST_F(KeysInTerminal, AccentedCapitalsAreStoredNotDropped) {
  Tmux term(scratch.path());
  ASSERT_NO_FATAL_FAILURE(openInsertion(term));
  term.type("LA VITA È BELLA CAFFÈ PERCHÉ");
  ASSERT_TRUE(term.waitFor("LA VITA è BELLA CAFFè PERCHÉ\u25AC")) << term.dump();
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Confermi ? ")) << term.dump();
  term.type("s");
  ASSERT_TRUE(term.waitFor("0002 \u25BA")) << term.dump();
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecord("LA VITA \x8A BELLA CAFF\x8A PERCH\x90"));
}

TEST_F(KeysInTerminal, CtrlCEndsTheProgramKeepingEveryConfirmedNote) {
  Tmux term(scratch.path(), underShell());
  ASSERT_NO_FATAL_FAILURE(startFromShell(term));
  ASSERT_NO_FATAL_FAILURE(openInsertion(term));
  term.type("confermata");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Confermi ? ")) << term.dump();
  term.type("s");
  ASSERT_TRUE(term.waitFor("0002 \u25BA")) << term.dump();
  term.type("a met");
  ASSERT_TRUE(term.waitFor("a met\u25AC")) << term.dump();
  term.press("C-c");
  EXPECT_TRUE(shellReportsStatus(term, 130)) << term.dump();
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecord("CONFERMATA"));
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "PROVA\r\n 1 \r\n\r\nConfiguraPIC\r\n");
}

TEST_F(KeysInTerminal, CtrlCIsTheWayOutOfTheMissingArchiveQuestion) {
  std::filesystem::remove(scratch.path() / "DESCRIVE.MRF");
  std::filesystem::remove(scratch.path() / "PROVA.MRF");
  Tmux term(scratch.path(), underShell());
  ASSERT_NO_FATAL_FAILURE(startFromShell(term));
  ASSERT_TRUE(term.waitFor("Ortavi Sistemi Informatici")) << term.dump();
  term.press("Space");
  ASSERT_TRUE(term.waitFor("Creo un nuovo archivio ? ")) << term.dump();
  term.press("Escape");
  // Esc alone answers nothing. Ctrl+C goes once the program has had the
  // time to read the Esc and wait out its escape delay.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  term.press("C-c");
  EXPECT_TRUE(shellReportsStatus(term, 130)) << term.dump();
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

}  // namespace
}  // namespace morfeta::testing
