#pragma once
#include <cstdio>

#include "cli/CommandLine.h"

namespace morfeta {

// --show N: the note that holds record N, as --search prints it.
int runShowCommand(const CommandLine& line, std::FILE* out, std::FILE* err);
// --blank N, --append N TEXT and --set N TEXT: one change to the note under
// the archive's lock, on the disk before the old and the new text of each
// record it rewrote are told on `err`.
int runNoteUpdateCommand(const CommandLine& line, std::FILE* err);

}  // namespace morfeta
