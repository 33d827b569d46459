/*
 * Checks the terminal layer from the outside: drawing, keys, window sizes, signals and the state
 * left behind. Most tests run a small probe in tmux, wait until its "SONDA" is on the screen, send
 * keys, resizes or signals, and then read its screen or the keys.txt it leaves in the scratch
 * directory. The file is read after the probe has ended, or once its last line is complete when
 * the terminal itself is gone. The last tests do the same with the real program on a small
 * archive.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "support/ArchiveFiles.h"
#include "support/Polling.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

using std::chrono::milliseconds;

// The probe draws: row 1 "SONDA" and glyphs, row 2 the 16 colours as "X"
// foregrounds and the 8 backgrounds as "Y", row 3 a stored escape byte,
// row 4 the last key, rows 24 and 25 their names.
const std::string kGlyphRow = "SONDA \u25BA\u25C4\u25AC\u2500\u2554\u2550\u2584\u00E0";

// The mode is the probe's argument and picks how it gets its keys, by waiting or by polling.
// Options built without this helper leave the program at its default.
Tmux::Options probe(const std::string& mode = "wait") {
  Tmux::Options options;
  options.program = MORFETA_TERMINAL_PROBE;
  options.arguments = {mode};
  return options;
}

::testing::AssertionResult startsWith(const std::string& row, const std::string& text) {
  // Compares bytes, so UTF-8 glyphs match exactly. A row shorter than the text is a plain
  // mismatch, not an error.
  if (row.compare(0, text.size(), text) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "row \"" << row << "\" does not start with \"" << text << "\"";
}

// The keys the probe received, one "code scan" per line, then how it ended.
std::string receivedKeys(const ScratchDirectory& scratch) { return scratch.readFile("keys.txt"); }

// Builds the expected content of keys.txt: {'a', 0} becomes "97 0" and {0, 72} becomes "0 72",
// each on its own line. A code of 0 marks an extended key, told apart by its scan number.
std::string keyLines(std::initializer_list<std::pair<int, int>> keys) {
  std::string text;
  for (auto [code, scan] : keys) text += std::to_string(code) + " " + std::to_string(scan) + "\n";
  return text;
}

// After the program's end: the ordinary screen is back, and so are echo
// and line editing.
::testing::AssertionResult restored(const Tmux& term) {
  if (term.fullScreen()) return ::testing::AssertionFailure() << "still on the full screen";
  std::string mode = term.terminalModeAfterExit();
  // The settings are compared as whole words, because a setting that is off is listed with a dash:
  // a plain search for "echo" would also be content with "-echo".
  std::set<std::string> settings;
  std::istringstream words(mode);
  for (std::string word; words >> word;) settings.insert(word);
  for (const char* setting : {"echo", "icanon", "isig", "icrnl", "opost"}) {
    if (settings.count(setting) == 0) {
      return ::testing::AssertionFailure() << "no " << setting << " in: " << mode;
    }
  }
  return ::testing::AssertionSuccess();
}

// Polls until the text ends in a newline, so that a line still being written is not read in half.
// This proves only that the last line is complete, which is enough for a file of one line.
bool waitForFile(const ScratchDirectory& scratch, const std::string& name, milliseconds timeout) {
  return eventually(
      [&] {
        const std::string text = scratch.readFile(name);
        return !text.empty() && text.back() == '\n';
      },
      timeout, milliseconds(20));
}

TEST(Terminal, DrawsCodePageGlyphsAndNeverSendsStoredControlBytes) {
  ScratchDirectory scratch;
  Tmux term(scratch.path(), probe());
  ASSERT_TRUE(term.waitFor("SONDA")) << term.dump();
  // The captured rows count from 0, while row() and the cursor count from 1: rows[23] is row 24.
  std::vector<std::string> rows = term.screen();
  EXPECT_TRUE(startsWith(rows[0], kGlyphRow));
  // The escape byte shows as its arrow, and the "[2J" after it did not
  // clear the screen.
  EXPECT_TRUE(startsWith(rows[2], "\u2190[2J<"));
  EXPECT_TRUE(startsWith(rows[23], "RIGA 24"));
  EXPECT_TRUE(startsWith(rows[24], "RIGA 25"));
  // The hidden cursor stands at the print cursor, behind "RIGA 24".
  EXPECT_EQ(term.cursor(), (std::pair{24, 8}));
}

TEST(Terminal, ShowsTheSixteenColoursInTheScreensOrder) {
  // The probe's colour 1 is blue and 4 is red, while the terminal's own numbers run the other way:
  // 34 is blue and 31 is red. The "mX" at the end of a pattern ties the escape to the glyph right
  // behind it.
  struct Case {
    const char* term;
    const char* blue;       // colour 1
    const char* red;        // colour 4
    const char* brightRed;  // colour 12
  };
  for (Case c : {Case{"tmux-256color", "38;5;19mX", "38;5;124mX", "38;5;203mX"},
                 Case{"screen", "34mX", "31mX", "1m"}}) {
    ScratchDirectory scratch;
    Tmux::Options options = probe();
    options.environment["TERM"] = c.term;
    Tmux term(scratch.path(), options);
    ASSERT_TRUE(term.waitFor("SONDA")) << c.term << term.dump();
    std::string colours = term.screenWithColours()[1];
    EXPECT_NE(colours.find(c.blue), std::string::npos) << c.term << ": " << colours;
    EXPECT_NE(colours.find(c.red), std::string::npos) << c.term << ": " << colours;
    EXPECT_NE(colours.find(c.brightRed), std::string::npos) << c.term << ": " << colours;
    // Finding both colours is not enough: blue has to come first, or the two could have been
    // exchanged.
    EXPECT_LT(colours.find(c.blue), colours.find(c.red)) << c.term << ": " << colours;
  }
}

TEST(Terminal, DeliversTheProgramsKeyCodes) {
  ScratchDirectory scratch;
  Tmux term(scratch.path(), probe());
  ASSERT_TRUE(term.waitFor("SONDA")) << term.dump();
  // The accented letters are sent as UTF-8 but must arrive as single codes of the DOS code page
  // 437: "à" as 133 and "ù" as 151.
  term.type("a\u00E0\u00F9");
  for (const char* key :
       {"Up", "Down", "Left", "Right", "Home", "End", "PPage", "NPage", "IC", "DC", "F1", "F10",
        "F12", "BSpace", "Enter", "Tab", "KP7", "KP1", "Escape"}) {
    term.press(key);
  }
  // Esc is told from a key's own sequence by a pause only: let it pass.
  ASSERT_TRUE(term.waitFor("ultimo 27 0")) << term.dump();
  // The Q that ends the probe is itself recorded, so it closes each list of keys, before the line
  // "fine".
  term.type("Q");
  ASSERT_EQ(term.waitForExit(), 0) << term.dump();
  EXPECT_EQ(receivedKeys(scratch),
            keyLines({{'a', 0}, {133, 0}, {151, 0}, {0, 72},  {0, 80},  {0, 75}, {0, 77}, {0, 71},
                      {0, 79},  {0, 73},  {0, 81},  {0, 82},  {0, 83},  {0, 59}, {0, 68}, {0, 134},
                      {8, 0},   {13, 0},  {9, 0},   {'7', 0}, {'1', 0}, {27, 0}, {'Q', 0}}) +
                "fine\n");
}

// A terminal sends Alt with a letter as an escape byte followed by the letter. M-s must therefore
// arrive as the one key "0 31", not as "27 0" and then "115 0". Both ways of reading keys are
// tried, as each has to join the sequence.
TEST(Terminal, KeysHeldWithAltCtrlOrShiftArriveAsOneExtendedKey) {
  for (const char* mode : {"wait", "poll"}) {
    ScratchDirectory scratch;
    Tmux term(scratch.path(), probe(mode));
    ASSERT_TRUE(term.waitFor("SONDA")) << term.dump();
    for (const char* key :
         {"M-s", "M-N", "M-x", "M-1", "M-Enter", "C-Right", "C-Left", "S-Up", "M-Down", "C-Home",
          "C-PPage", "C-DC", "M-IC", "S-F1", "C-F5", "M-F12", "C-S-Right"}) {
      term.press(key);
    }
    term.type("Q");
    ASSERT_EQ(term.waitForExit(), 0) << mode << term.dump();
    EXPECT_EQ(receivedKeys(scratch), keyLines({{0, 31},
                                               {0, 49},
                                               {0, 45},
                                               {0, 120},
                                               {0, 28},
                                               {0, 116},
                                               {0, 115},
                                               {0, 72},
                                               {0, 160},
                                               {0, 119},
                                               {0, 132},
                                               {0, 147},
                                               {0, 162},
                                               {0, 84},
                                               {0, 98},
                                               {0, 140},
                                               {0, 116},
                                               {'Q', 0}}) +
                                         "fine\n")
        << mode;
  }
}

TEST(Terminal, ThousandsOfKeysAtOnceArriveWholeAndInOrder) {
  // Every tenth key is a two-byte "è", so the input is 20000 keys but 22000 bytes, and a character
  // may be cut where one read ends and the next begins. The letters change with i, so a lost or
  // exchanged key shows in the comparison.
  std::string pasted;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    if (i % 10 == 9) {
      pasted += "\u00E8";
      expected += "138 0\n";
    } else {
      char c = static_cast<char>('a' + i % 26);
      pasted += c;
      // A char is promoted to int here, so this writes the number: 'a' gives "97 0".
      expected += std::to_string(c) + " 0\n";
    }
  }
  for (const char* mode : {"wait", "poll", "typed"}) {
    ScratchDirectory scratch;
    // "typed" is a way of sending, not a mode of the probe, which then runs in "wait". Turning one
    // side into a string compares the texts and not their addresses.
    Tmux term(scratch.path(), probe(mode == std::string("poll") ? "poll" : "wait"));
    ASSERT_TRUE(term.waitFor("SONDA")) << term.dump();
    if (mode == std::string("typed")) {
      term.type(pasted);
    } else {
      term.paste(pasted);
    }
    term.type("Q");
    // The longer limit leaves time for the whole input, as the Q is handled after everything
    // before it.
    ASSERT_EQ(term.waitForExit(milliseconds(20000)), 0) << mode << term.dump();
    EXPECT_EQ(receivedKeys(scratch), expected + "81 0\nfine\n") << mode;
  }
}

TEST(Terminal, ShowsTheScreenWhilePolling) {
  ScratchDirectory scratch;
  Tmux term(scratch.path(), probe("poll"));
  ASSERT_TRUE(term.waitFor("giri")) << term.dump();
  // Row 5 changes by itself while the probe polls. A second, different capture without any key
  // sent shows that drawing reaches the screen between polls.
  std::string first = term.row(5);
  EXPECT_TRUE(term.waitUntil([&](const std::vector<std::string>& rows) {
    return rows[4] != first;
  })) << term.dump();
  term.type("x");
  EXPECT_TRUE(term.waitFor("ultimo 120 0")) << term.dump();
}

TEST(Terminal, ASmallWindowAsksToBeEnlargedAndTheScreenComesBackWhole) {
  ScratchDirectory scratch;
  Tmux term(scratch.path(), probe());
  ASSERT_TRUE(term.waitFor("SONDA")) << term.dump();

  // 80 x 24 is enough: rows 1 to 24 are shown.
  term.resize(80, 24);
  // Row 25 must be gone first, or the checks below could still see the screen from before the
  // resize.
  ASSERT_TRUE(term.waitForAbsence("RIGA 25")) << term.dump();
  EXPECT_TRUE(startsWith(term.row(1), kGlyphRow));
  EXPECT_TRUE(startsWith(term.row(24), "RIGA 24"));

  // One column too few, one row too few, and both far too small.
  for (auto [columns, rows] : {std::pair{79, 25}, std::pair{80, 23}, std::pair{30, 10}}) {
    term.resize(columns, rows);
    ASSERT_TRUE(term.waitFor("almeno 80 x 24")) << columns << "x" << rows << term.dump();
    // A timeout of zero asks about the screen as it is now: the message must have replaced the
    // drawing, not joined it.
    EXPECT_FALSE(term.waitFor("SONDA", milliseconds(0))) << term.dump();
  }
  term.type("z");  // typed while too small: ignored
  term.resize(100, 30);
  ASSERT_TRUE(term.waitFor("RIGA 25")) << term.dump();
  std::vector<std::string> rows = term.screen();
  EXPECT_TRUE(startsWith(rows[0], kGlyphRow));
  EXPECT_TRUE(startsWith(rows[2], "\u2190[2J<"));
  EXPECT_TRUE(startsWith(rows[24], "RIGA 25"));
  // rows[25] is row 26 of the larger window, blank over all its 100 columns.
  EXPECT_EQ(rows[25], std::string(100, ' '));  // nothing below the screen
  EXPECT_FALSE(term.waitFor("almeno", milliseconds(0)));

  // Shows that keys count again after the message. The list at the end holds y and Q but not the z
  // typed before.
  term.type("y");
  ASSERT_TRUE(term.waitFor("ultimo 121 0")) << term.dump();
  term.type("Q");
  ASSERT_EQ(term.waitForExit(), 0);
  EXPECT_EQ(receivedKeys(scratch), keyLines({{'y', 0}, {'Q', 0}}) + "fine\n");
}

TEST(Terminal, EndSignalsEndTheWaitAndRestoreTheTerminal) {
  for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
    for (const char* mode : {"wait", "poll"}) {
      ScratchDirectory scratch;
      Tmux term(scratch.path(), probe(mode));
      ASSERT_TRUE(term.waitFor("SONDA")) << term.dump();
      term.kill(signal);
      // The status follows the shell's custom of 128 plus the signal: 129 for SIGHUP, 143 for
      // SIGTERM, 130 for SIGINT. The line in keys.txt shows that the probe noticed the signal and
      // finished its work instead of just being killed.
      EXPECT_EQ(term.waitForExit(Tmux::kDefaultTimeout), 128 + signal) << signal << " " << mode;
      EXPECT_EQ(receivedKeys(scratch), "interrotta " + std::to_string(signal) + "\n");
      EXPECT_TRUE(restored(term)) << signal << " " << mode;
    }
  }
}

TEST(Terminal, AClosedTerminalEndsTheProgram) {
  for (const char* mode : {"wait", "poll"}) {
    ScratchDirectory scratch;
    Tmux term(scratch.path(), probe(mode));
    ASSERT_TRUE(term.waitFor("SONDA")) << term.dump();
    term.closeTerminal();
    // With the terminal closed, the file is what tells of the end, so the test waits for it
    // instead of an exit status. The probe is expected to report the closing as SIGHUP.
    ASSERT_TRUE(waitForFile(scratch, "keys.txt", Tmux::kDefaultTimeout)) << mode;
    EXPECT_EQ(receivedKeys(scratch), "interrotta " + std::to_string(SIGHUP) + "\n") << mode;
  }
}

TEST(Terminal, ExitTerminateAndCrashesStillRestoreTheTerminal) {
  struct Case {
    const char* key;
    int status;
  };
  // A crash's status depends on who reports it (a sanitizer exits with
  // its own): -1 only asks for an end.
  for (Case c : {Case{"X", 3}, Case{"T", 128 + SIGABRT}, Case{"S", -1}}) {
    ScratchDirectory scratch;
    Tmux::Options options = probe();
    // Under the address checker its own crash handling would take the
    // signal the probe passes on and never end; the probe's restoring is
    // what is tested here.
    options.environment["ASAN_OPTIONS"] = "handle_segv=0:handle_abort=0:detect_leaks=0";
    Tmux term(scratch.path(), options);
    ASSERT_TRUE(term.waitFor("SONDA")) << term.dump();
    term.type(c.key);
    std::optional<int> status = term.waitForExit();
    // Needed before the comparisons: an empty optional is also "not 0", so a probe that hangs
    // would pass the last one.
    ASSERT_TRUE(status.has_value()) << c.key;
    if (c.status >= 0) {
      EXPECT_EQ(status, c.status) << c.key;
    }
    EXPECT_NE(status, 0) << c.key;
    EXPECT_TRUE(restored(term)) << c.key;
  }
}

TEST(Terminal, ATerminalThatCannotPlaceItsCursorIsRefusedWithAMessage) {
  ScratchDirectory scratch;
  Tmux::Options options = probe();
  options.environment["TERM"] = "dumb";
  Tmux term(scratch.path(), options);
  // There is no "SONDA" to wait for, as the probe has to give up before it draws. Its status is 2,
  // while the real program in the next test ends with 1.
  EXPECT_EQ(term.waitForExit(), 2);
  EXPECT_TRUE(term.waitFor("terminale non utilizzabile: dumb")) << term.dump();
}

TEST(Terminal, ATerminalWithoutADescriptionIsRefusedWithTheWayToMendIt) {
  ScratchDirectory scratch;
  // No probe here: the message to check is the one the program itself gives.
  Tmux::Options options;
  options.environment["TERM"] = "morfeta-sconosciuto";
  Tmux term(scratch.path(), options);
  EXPECT_EQ(term.waitForExit(), 1);
  EXPECT_TRUE(term.waitFor("morfeta: terminale non utilizzabile: morfeta-sconosciuto"))
      << term.dump();
  // The message is 79 characters long and fits on one row; the blank at its end fills the row to
  // 80.
  EXPECT_EQ(term.row(2),
            "morfeta: manca in terminfo: installare ncurses-term o usare TERM=xterm-256color ")
      << term.dump();
}

TEST(Terminal, NoColorDrawsInMonochromeWhenSetAndNotEmpty) {
  // The variable counts only when it has a value: "1" must leave no 256-colour escapes in the row,
  // while the empty text must leave the colours on.
  for (const char* request : {"1", ""}) {
    ScratchDirectory scratch;
    Tmux::Options options = probe();
    options.environment["NO_COLOR"] = request;
    Tmux term(scratch.path(), options);
    ASSERT_TRUE(term.waitFor("SONDA")) << term.dump();
    const std::string colours = term.screenWithColours()[1];
    const bool coloured =
        colours.find("38;5;") != std::string::npos || colours.find("48;5;") != std::string::npos;
    EXPECT_EQ(coloured, *request == '\0') << "NO_COLOR=" << request << ": " << colours;
  }
}

// The real program on a small archive: the main screen survives a window
// too small for it, and a hang-up ends the program at once.
class ProgramInTerminal : public ::testing::Test {
 protected:
  // The archive has to be on disk before the program starts, so the terminal is not created here
  // but in startAtMainScreen.
  ProgramInTerminal() {
    scratch.writeFile("DESCRIVE.MRF", "PROVA   \r\n 0 \r\n\r\nConfiguraPIC");
    scratch.writeFile("PROVA.MRF", "");
  }
  // A failed ASSERT leaves only this function, not the test that called it. The callers therefore
  // wrap it in ASSERT_NO_FATAL_FAILURE, or they would go on with a screen that never came.
  void startAtMainScreen() {
    term.emplace(scratch.path());
    term->type("x");  // ends the credits
    ASSERT_TRUE(term->waitFor("by Ortavi")) << term->dump();
    ASSERT_TRUE(term->waitFor("Immette i nuovi records")) << term->dump();
  }
  // Declared before the terminal and so destroyed after it: the directory outlasts the terminal
  // that was started in it.
  ScratchDirectory scratch;
  std::optional<Tmux> term;
};

TEST_F(ProgramInTerminal, TheMainScreenComesBackWholeAfterTheWindowWasTooSmall) {
  ASSERT_NO_FATAL_FAILURE(startAtMainScreen());
  std::vector<std::string> mainScreen = term->screen();
  // The first 27 columns are blanks, one byte each, so the offset lands on the corner of the
  // menu's frame in row 9.
  EXPECT_TRUE(startsWith(mainScreen[8].substr(27), "\u2554\u2550\u2550")) << term->dump();

  term->resize(80, 24);
  // Compares whole screens inside the wait, since a capture taken during the redraw may still be
  // incomplete. With 24 rows, the first 24 of the original must be unchanged.
  ASSERT_TRUE(term->waitUntil([&](const std::vector<std::string>& rows) {
    return rows == std::vector<std::string>(mainScreen.begin(), mainScreen.begin() + 24);
  })) << term->dump();

  term->resize(70, 25);
  ASSERT_TRUE(term->waitFor("almeno 80 x 24")) << term->dump();
  term->press("Down");  // ignored: the highlight stays on the first entry
  term->resize(80, 25);
  EXPECT_TRUE(term->waitUntil([&](const std::vector<std::string>& rows) {
    return rows == mainScreen;
  })) << term->dump();
}

TEST_F(ProgramInTerminal, AHangUpEndsTheProgramAndLeavesTheFullScreen) {
  ASSERT_NO_FATAL_FAILURE(startAtMainScreen());
  term->kill(SIGHUP);
  // Any status will do here; what counts is that the program ends in time and gives the terminal
  // back.
  EXPECT_TRUE(term->waitForExit(Tmux::kDefaultTimeout).has_value()) << term->dump();
  EXPECT_TRUE(restored(*term)) << term->dump();
}

}  // namespace
}  // namespace morfeta::testing
