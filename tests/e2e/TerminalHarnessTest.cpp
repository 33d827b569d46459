/*
 * Runs short shell scripts inside Tmux and checks what the harness reports back about them. Each
 * test first waits for a text the script prints, so that keys, signals and resizes come only once
 * the script is running, and then reads the screen or the exit status.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "support/ArchiveFiles.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

// The harness itself, on a plain shell script, so that a fault in it is not
// mistaken for one of the program's.
Tmux::Options script(const std::string& text) {
  Tmux::Options options;
  options.program = "/bin/sh";
  options.arguments = {"-c", text};
  return options;
}

TEST(TerminalHarness, RunsInTheGivenDirectoryAndEnvironmentAndReportsTheExitStatus) {
  ScratchDirectory scratch;
  Tmux::Options options = script(
      "pwd; echo \"$GREETING\"; stty size; printf '\\342\\226\\272 \\n'; read line; "
      "echo \"got $line\"; exit 7");
  options.environment["GREETING"] = "ciao";
  Tmux term(scratch.path(), options);
  // The three octal bytes in the script are this character in UTF-8, so the wait checks the
  // encoding too. It is printed last before the read, so the rows above it are already complete.
  ASSERT_TRUE(term.waitFor("\u25BA")) << term.dump();
  std::vector<std::string> rows = term.screen();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].substr(0, scratch.path().string().size()), scratch.path().string());
  EXPECT_EQ(rows[1], "ciao" + std::string(76, ' '));
  EXPECT_EQ(rows[2].substr(0, 6), "25 80 ");
  EXPECT_FALSE(term.exited());

  term.type("a'b \"c\"");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("got a'b \"c\"")) << term.dump();
  EXPECT_EQ(term.waitForExit(), 7);
  // The last screen stays readable after the end.
  EXPECT_TRUE(term.waitFor("got a'b")) << term.dump();
}

TEST(TerminalHarness, SignalsReachTheProgramAndResizeChangesTheTerminal) {
  ScratchDirectory scratch;
  // A shell runs a trap only when its foreground command has ended, so the short sleeps keep the
  // answer to a resize quick.
  Tmux term(scratch.path(),
            script("trap 'stty size' WINCH; echo ready; while :; do sleep 0.05; done"));
  ASSERT_TRUE(term.waitFor("ready"));
  term.resize(70, 20);
  EXPECT_EQ(term.screen().size(), 20u);
  EXPECT_TRUE(term.waitFor("20 70")) << term.dump();
  term.kill(SIGTERM);
  // A program ended by a signal reports 128 plus the signal's number: SIGTERM is 15, which gives
  // 143.
  EXPECT_EQ(term.waitForExit(), 128 + SIGTERM);
}

TEST(TerminalHarness, WaitingForATextThatNeverComesTimesOut) {
  ScratchDirectory scratch;
  Tmux term(scratch.path(), script("echo present; sleep 30"));
  ASSERT_TRUE(term.waitFor("present"));
  EXPECT_FALSE(term.waitFor("absent", std::chrono::milliseconds(200)));
  EXPECT_TRUE(term.waitForAbsence("absent"));
  EXPECT_FALSE(term.waitForExit(std::chrono::milliseconds(100)).has_value());
}

}  // namespace
}  // namespace morfeta::testing
