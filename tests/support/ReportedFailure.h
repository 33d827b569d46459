#pragma once
#include <string>

#include "support/Tmux.h"

namespace morfeta::testing {

// The failure report left in the terminal once the program has ended with
// it: the number and 0 in the first two print zones, then the text, then
// "morfeta: " with the file and the reason, which start with `detail`.
void expectReport(Tmux& term, int number, const std::string& text, const std::string& detail);

}  // namespace morfeta::testing
