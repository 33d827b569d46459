#pragma once
#include <cstdio>

#include "cli/CommandLine.h"

namespace morfeta {

// --import: appends the notes of a file (or the standard input) at the end
// of the archive, all or none, under the archive's lock; creates the
// archive first when the directory holds none and --name names it.
// Returns 0 when the notes were stored, 1 when lines were refused and
// nothing was written, 2 on a failure.
int runImportCommand(const CommandLine& line, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace morfeta
