#pragma once
#include <functional>
#include <string>
#include <vector>

namespace morfeta {

struct Session;

// How the program ended, and what must stay readable in the terminal once
// the full-screen mode is gone (code page 437 lines).
struct ProgramEnd {
  int status = 0;
  std::vector<std::string> goodbye;  // for the standard output
  std::vector<std::string> report;   // for the standard error
  std::string reportDetail;          // one more line there, UTF-8; may be empty
};

// Runs `body` under the one program-wide trap. Every failure that reaches it
// is fatal: the report goes on the screen and the status is non-zero. A
// program asked to end (a signal, a lost terminal) ends quietly with 128 + the
// signal number.
ProgramEnd ErrorTrap(Session& session, const std::function<void(Session&)>& body);

// The status of a run ended by a fatal failure.
inline constexpr int kFailureStatus = 1;

}  // namespace morfeta
