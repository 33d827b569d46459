#pragma once
#include <sys/types.h>

#include <filesystem>

namespace morfeta {

// Opens an archive file as open(2) does with `flags` (and `mode` for a
// creation), never waiting on something that is not a file: a FIFO, a
// terminal, a directory, a socket or a device is Failure 75 (site `site`)
// at once, before anything is read from it. A symbolic link is followed to
// what it names, since a user may link an archive file on purpose. Gives
// the descriptor, which blocks again as usual, or -1 with errno set when
// the open itself fails.
int openRegularFile(const std::filesystem::path& file, int flags, const char* site,
                    mode_t mode = 0);

}  // namespace morfeta
