#pragma once
#include <cstdio>

#include "cli/CommandLine.h"

namespace morfeta {

// --history [N]: the changes of the journal, newest first (only those of
// note N with a number), read beside any writer without the lock; with
// --forget-before DATE, the entries older than that day removed instead.
int runHistoryCommand(const CommandLine& line, std::FILE* out, std::FILE* err);
// --undo: the newest change still in effect taken back under the lock, and
// told as --history tells it.
int runUndoCommand(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace morfeta
