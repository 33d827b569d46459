#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morfeta::testing {

// Runs a program in a real terminal for end-to-end tests: a detached tmux
// session of its own (a private server socket, so tests never meet each
// other or a user's tmux), 80 x 25 by default, no status line.
//
//   Tmux term(scratch.path());              // starts $MORFETA_BINARY there
//   ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
//   term.type("abc");                        // literal text, UTF-8
//   term.press("Enter");                     // a tmux key name
//   EXPECT_EQ(term.row(3).substr(34, 5), "PROVA");
//   term.press("Escape");
//   EXPECT_EQ(term.waitForExit(), 0);
//
// The program runs under a small shell that records its exit status and
// then keeps the pane open, so the last screen can still be read after the
// program has ended. Nothing here sleeps for a fixed time: every wait
// polls about every 50 ms up to its timeout. The destructor kills the
// tmux server and removes its files, whatever happened.
class Tmux {
 public:
  using Environment = std::map<std::string, std::string>;
  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

  struct Options {
    // Empty: the path in the environment variable MORFETA_BINARY.
    std::string program;
    std::vector<std::string> arguments;
    // Added to the program's environment. LANG and LC_ALL default to
    // C.UTF-8, TERM to tmux-256color; entries here override them.
    Environment environment;
    int columns = 80;
    int rows = 25;
  };

  explicit Tmux(const std::filesystem::path& workingDirectory)
      : Tmux(workingDirectory, Options{}) {}
  Tmux(const std::filesystem::path& workingDirectory, Options options);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Types `text` literally (UTF-8: "à" arrives as the terminal sends it).
  void type(std::string_view text);
  // Presses named keys, e.g. "Enter", "Escape", "Up", "Down", "Left",
  // "Right", "Home", "End", "PPage", "NPage", "IC", "DC", "BSpace", "Tab",
  // "F1", "C-c", "KP2".
  void press(std::string_view keyName);
  // Delivers `text` in one burst, as a paste into the terminal would.
  void paste(std::string_view text);
  // Pastes `text` as a terminal does: line feeds become carriage returns,
  // and the paste brackets go around it if the program asked for them.
  void pasteBracketed(std::string_view text);
  // Writes `bytes` to the terminal as another program on it would (a
  // message spoiling the screen).
  void writeToTerminal(std::string_view bytes) const;

  // The visible rows as UTF-8 text, each padded with blanks to the width.
  std::vector<std::string> screen() const;
  // Row `row`, counted from 1.
  std::string row(int row) const;
  // The rows with the terminal's colour escapes (SGR sequences) kept.
  std::vector<std::string> screenWithColours() const;
  // The cursor's row and column, counted from 1.
  std::pair<int, int> cursor() const;
  // The screen framed for a failure message.
  std::string dump() const;
  // A tmux format evaluated for the pane, e.g. "#{cursor_flag}".
  std::string format(std::string_view text) const;

  // Waits until `text` shows anywhere on the screen.
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout = kDefaultTimeout) const;
  // Waits until `text` is gone from the screen.
  bool waitForAbsence(std::string_view text,
                      std::chrono::milliseconds timeout = kDefaultTimeout) const;
  // Waits until `condition` holds for the screen.
  bool waitUntil(const std::function<bool(const std::vector<std::string>&)>& condition,
                 std::chrono::milliseconds timeout = kDefaultTimeout) const;

  // Waits for the program to end: its exit status (128 + n when signal n
  // ended it), or nothing on timeout.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = kDefaultTimeout) const;
  bool exited() const;
  // Whether the terminal shows its full-screen (alternate) screen now.
  bool fullScreen() const;
  // The terminal's settings (`stty -a`) as the program left them, once it
  // has ended: a program that forgot to restore them leaves "-echo" and
  // "-icanon" there.
  std::string terminalModeAfterExit() const;
  // The program's process id.
  pid_t pid() const { return pid_; }
  // Sends `signal` to the program itself (not to the shell around it).
  void kill(int signal) const;
  // Resizes the terminal, as a user dragging the window would.
  void resize(int columns, int rows);
  // Closes the terminal under the program, as closing its window would.
  // Afterwards only pid() is left: the screen and the exit status are gone.
  void closeTerminal();

 private:
  void start(const std::filesystem::path& workingDirectory, Options options);
  void shutDown() noexcept;
  std::string tmux(const std::vector<std::string>& arguments) const;
  void pasteBuffer(std::string_view text, const std::string& option);
  std::filesystem::path directory_;  // socket, start script, status file
  std::string target_;
  int columns_;
  int rows_;
  pid_t pid_ = -1;
  bool closed_ = false;
};

}  // namespace morfeta::testing
