#pragma once
#include <exception>
#include <memory>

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

// The real terminal, through ncursesw. Construction enters the full-screen
// mode; leave() (or destruction) restores the terminal.
class TerminalBackend final : public ConsoleBackend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  Key waitKey(const TextScreen& screen) override;
  std::optional<Key> pollKey(const TextScreen& screen) override;
  void present(const TextScreen& screen) override;
  // Leaves the full-screen mode now; safe to call more than once.
  void leave();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morfeta
