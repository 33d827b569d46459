#pragma once
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/ConsoleBackend.h"

namespace morfeta {

// Thrown by a keyboard read once the terminal is gone or the program was
// asked to end (SIGHUP, SIGTERM, SIGINT): the program unwinds and leaves.
class ProgramInterrupted : public std::exception {
 public:
  explicit ProgramInterrupted(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "program interrupted"; }

 private:
  int signal_;
};

// Thrown when the terminal cannot show the screen; the hint, when there is
// one, tells the user what would mend it.
class TerminalUnusable : public std::runtime_error {
 public:
  TerminalUnusable(const std::string& reason, std::string hint)
      : std::runtime_error(reason), hint_(std::move(hint)) {}
  const std::string& hint() const { return hint_; }

 private:
  std::string hint_;
};

// The real terminal, through ncursesw. Construction enters the full-screen
// mode; leave() (or destruction) restores the terminal. The terminal's
// own keys keep their meaning: its interrupt key (Ctrl+C) ends the program
// as SIGINT does, its suspend key (Ctrl+Z) stops it until it is continued,
// and Ctrl+L draws the screen anew; none of them reaches a dialogue.
class TerminalBackend final : public ConsoleBackend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  Key waitKey(const TextScreen& screen) override;
  std::optional<Key> pollKey(const TextScreen& screen, HeldDrawing* held) override;
  void present(const TextScreen& screen) override;
  void pauseUnlessKey(const TextScreen& screen, Clock& clock, double seconds) override;
  // Leaves the full-screen mode now; safe to call more than once.
  void leave();
  // Throws ProgramInterrupted once the program has been asked to end, as
  // the keyboard reads do; for waits that read no key (the printer's).
  void throwIfAskedToEnd() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morfeta
