/*
 * Loads a terminfo entry just to learn whether it exists, then frees it.
 */
#include "console/TerminalDescription.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace morfeta {

bool terminalIsDescribed(const char* type) {
  if (type == nullptr || *type == '\0') return false;
  int error = 0;
  // With an error pointer given, setupterm returns on failure instead of exiting.
  if (::setupterm(type, STDOUT_FILENO, &error) != OK) return false;
  ::del_curterm(cur_term);
  return true;
}

}  // namespace morfeta
