#pragma once
#include <cstdio>

#include "cli/CommandLine.h"

namespace morfeta {

// --search: runs the expressions in order as the search screen does, each
// one starting with "#" within the result of the one before, and prints
// the notes of the last result (or with --count only their number).
// Returns 0 when it found something, 1 when not, 2 on a failure.
int runSearchCommand(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace morfeta
