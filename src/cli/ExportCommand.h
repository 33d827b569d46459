#pragma once
#include <cstdio>

#include "cli/CommandLine.h"

namespace morfeta {

// --export: every note in record order under the number --search gives it
// (a continued note under its second record's), in the chosen format;
// blanked notes only with --all. Returns 0, or 2 on a failure.
int runExportCommand(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace morfeta
