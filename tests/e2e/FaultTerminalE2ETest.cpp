// The real program when its terminal misbehaves: closed or hung up in
// every dialogue, shrunk below 80 x 25 and enlarged again, and flooded
// with a paste of ten thousand keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ArchiveFiles.h"
#include "support/Polling.h"
#include "support/StoredNotes.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::vector<std::string> startingNotes() { return {"ALFA UNO", "BETA DUE", "GAMMA TRE"}; }

// Keys sent, then a text awaited on the screen. A key name in angle
// brackets is pressed rather than typed.
struct Step {
  std::string keys;
  std::string shown;
};

struct Dialogue {
  std::string name;
  bool archive = true;  // false: an empty directory
  std::vector<Step> steps;
  // The notes stored once the program has gone, if it changes them.
  std::vector<std::string> stored = startingNotes();
};

std::vector<std::string> plus(std::vector<std::string> notes, const std::string& note) {
  notes.push_back(note);
  return notes;
}

// Every dialogue of the program, each reached from the main menu (or, for
// the missing archive, from an empty directory) on a three-note archive.
std::vector<Dialogue> dialogues() {
  const Step insertion{"\r", "INSERIMENTO"};
  const Step firstNote{"prima\r", "Confermi ? "};
  const Step confirmed{"s", "0005 \u25BA"};
  const Step update{"a\r", "AGGIORNAMENTO DATI"};
  const Step noteOne{"1\r", "Annullo  ? "};
  const Step search{"r\r", "RICERCA"};
  const Step found{"alfa-or-beta\r", "Records trovati n. 2"};
  const Step listing{"t\r", "Video"};
  const Step creation{"n\r", "FORMAZIONE ARCHIVIO"};
  return {
      {"main menu", true, {}},
      {"insertion, typing a note",
       true,
       {insertion, firstNote, confirmed, {"seconda", "seconda"}},
       plus(startingNotes(), "PRIMA")},
      {"insertion, confirming",
       true,
       {insertion, firstNote, confirmed, {"seconda\r", "0005  seconda"}},
       plus(startingNotes(), "PRIMA")},
      {"update, record number", true, {update, {"", "Numero record ? "}}},
      {"update, blank or not", true, {update, noteOne}},
      {"update, appending", true, {update, noteOne, {"n", "Aggiungo ? "}, {"s", "Aggiungo ? Si"}}},
      {"update, confirming", true, {update, noteOne, {"s", "Confermi ? "}}},
      {"search, expression", true, {search}},
      {"search, after an answer", true, {search, found}},
      {"browsing", true, {search, found, {"\r", "Immette i nuovi"}, {"v\r", "P = Stampa"}}},
      {"listing, output", true, {listing}},
      {"listing, first number", true, {listing, {"\r", "Iniziando da ? "}}},
      {"listing, at its end",
       true,
       {listing, {"\r", "Iniziando da ? "}, {"1\r", "Terminando a ? "}, {"3\r", "3 GAMMA TRE"}}},
      {"creation, name", true, {creation}},
      {"creation, path", true, {creation, {"nuovo\r", "Path  es. A:"}}},
      {"creation, proceeding",
       true,
       {creation, {"nuovo\r", "Path  es. A:"}, {"\r", "Devo procedere"}}},
      {"help page", true, {{"h\r", "sui generis"}}},
      {"exit confirmation", true, {{"<Escape>", "Confermo"}}},
      {"missing archive", false, {}},
  };
}

// The screen has stopped changing.
bool waitStable(const Tmux& term) {
  std::optional<std::vector<std::string>> last;
  int same = 0;
  return term.waitUntil([&](const std::vector<std::string>& rows) {
    same = last && *last == rows ? same + 1 : 0;
    last = rows;
    return same >= 2;
  });
}

void reach(Tmux& term, const Dialogue& dialogue) {
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.type("x");
  ASSERT_TRUE(term.waitFor(dialogue.archive ? "Immette i nuovi" : "Creo un nuovo archivio ? "))
      << term.dump();
  for (const Step& step : dialogue.steps) {
    if (step.keys.starts_with("<")) {
      term.press(step.keys.substr(1, step.keys.size() - 2));
    } else if (!step.keys.empty()) {
      term.type(step.keys);
    }
    ASSERT_TRUE(term.waitFor(step.shown)) << step.shown << term.dump();
  }
  ASSERT_TRUE(waitStable(term)) << term.dump();
}

// Whether the process has ended (a zombie left to a parent that does not
// reap counts as ended).
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

// Whether `stty -a` output shows the setting on (not as "-setting").
bool hasSetting(const std::string& mode, const std::string& setting) {
  std::istringstream words(mode);
  for (std::string word; words >> word;) {
    if (word == setting) return true;
  }
  return false;
}

TEST(FaultTerminalEndToEnd, AClosedTerminalEndsEveryDialogueAtOnceAndLosesNothing) {
  for (const Dialogue& dialogue : dialogues()) {
    SCOPED_TRACE(dialogue.name);
    ScratchDirectory scratch;
    if (dialogue.archive) writeArchive(scratch, startingNotes());
    const auto before = scratch.readFile("DESCRIVE.MRF");
    pid_t pid = -1;
    {
      Tmux term(scratch.path());
      ASSERT_NO_FATAL_FAILURE(reach(term, dialogue));
      pid = term.pid();
      term.closeTerminal();
    }
    // A second is the most a user would wait for a closed window's program.
    EXPECT_TRUE(eventually([&] { return ended(pid); }, milliseconds(1000)))
        << "still running a second after its terminal closed";
    if (dialogue.archive) {
      EXPECT_EQ(storedNotes(scratch.path()), dialogue.stored);
    } else {
      EXPECT_TRUE(fs::is_empty(scratch.path())) << "an empty directory gained files";
    }
  }
}

// In each dialogue the window is made too small and then right again, and
// the program is then hung up (SIGHUP) with the terminal still there.
TEST(FaultTerminalEndToEnd, EveryDialogueSurvivesATooSmallWindowAndEndsCleanlyOnAHangUp) {
  const std::vector<std::pair<int, int>> smaller = {{79, 25}, {80, 23}, {40, 12}};
  int shape = 0;
  for (const Dialogue& dialogue : dialogues()) {
    SCOPED_TRACE(dialogue.name);
    ScratchDirectory scratch;
    if (dialogue.archive) writeArchive(scratch, startingNotes());
    Tmux term(scratch.path());
    ASSERT_NO_FATAL_FAILURE(reach(term, dialogue));
    const std::vector<std::string> text = term.screen();
    const std::vector<std::string> colours = term.screenWithColours();

    const auto [columns, rows] = smaller[static_cast<std::size_t>(shape++) % smaller.size()];
    term.resize(columns, rows);
    ASSERT_TRUE(term.waitFor("Allargare")) << term.dump();
    term.resize(80, 25);
    EXPECT_TRUE(term.waitUntil([&](const std::vector<std::string>& now) {
      return now == text && term.screenWithColours() == colours;
    })) << columns
        << " x " << rows << term.dump();
    ASSERT_FALSE(term.exited());

    term.kill(SIGHUP);
    EXPECT_EQ(term.waitForExit(milliseconds(1000)), 128 + SIGHUP) << term.dump();
    // The full-screen mode was left: the ordinary, empty screen is back
    // with nothing of the program's on it.
    EXPECT_TRUE(term.waitUntil([](const std::vector<std::string>& now) {
      return std::all_of(now.begin(), now.end(), [](const std::string& row) {
        return row.find_first_not_of(' ') == std::string::npos;
      });
    })) << term.dump();
    // The terminal's modes as before the program: ordinary screen, cursor
    // shown, keypad in its normal mode, no mouse reporting.
    EXPECT_EQ(term.format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag} "
                          "#{mouse_any_flag}"),
              "0 1 0 0 0");
    const std::string mode = term.terminalModeAfterExit();
    EXPECT_TRUE(hasSetting(mode, "icanon")) << mode;
    EXPECT_TRUE(hasSetting(mode, "echo")) << mode;
    if (dialogue.archive) {
      EXPECT_EQ(storedNotes(scratch.path()), dialogue.stored);
    }
  }
}

// A note of exactly 72 characters, from letters of both cases, digits,
// blanks and a few signs; never a character the editor refuses or changes
// (comma, colon, double quote, asterisk).
std::string pastedNote(int n) {
  static const std::string kCharacters =
      "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .-+/()";
  std::string note = "n" + std::to_string(n) + " ";
  for (std::size_t i = note.size(); i < 72; ++i) {
    note += kCharacters[(static_cast<std::size_t>(n) * 31 + i * 7) % kCharacters.size()];
  }
  return note;
}

std::string capitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

TEST(FaultTerminalEndToEnd, TenThousandPastedKeysAllReachTheInsertionInOrder) {
  ScratchDirectory scratch;
  writeArchive(scratch, startingNotes());
  Tmux term(scratch.path());
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.type("x");
  ASSERT_TRUE(term.waitFor("Immette i nuovi")) << term.dump();
  term.type("\r");
  ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();

  // Each note fills its field, then Enter and an answer: 74 keys a note,
  // every seventh one refused.
  std::string paste;
  std::vector<std::string> expected = startingNotes();
  for (int n = 1; paste.size() < 10000; ++n) {
    const bool accepted = n % 7 != 0;
    paste += pastedNote(n) + "\r" + (accepted ? "s" : "n");
    if (accepted) {
      std::string stored = capitals(pastedNote(n));
      stored.erase(stored.find_last_not_of(' ') + 1);
      expected.push_back(stored);
    }
  }
  ASSERT_GE(paste.size(), 10000u);
  term.paste(paste);
  // Still answering: the empty note that ends the insertion is taken as
  // soon as the pasted ones are stored.
  term.type("\r");
  ASSERT_TRUE(term.waitFor("Immette i nuovi", milliseconds(30000))) << term.dump();
  EXPECT_EQ(storedNotes(scratch.path()), expected);
}

}  // namespace
}  // namespace morfeta::testing
