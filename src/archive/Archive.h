#pragma once

namespace morfeta {

struct Session;

// Reads the descriptor file and opens (and locks) its record file. A missing
// descriptor is Failure 53.
void openArchive(Session& session);
// Closes the record file and releases the archive.
void closeArchive(Session& session);
// openArchive, with the missing-archive dialogue in a loop until an archive
// exists (a retry finds the descriptor, or a creation writes one).
void openArchiveWithRecovery(Session& session);
// Rewrites the descriptor file from the session's descriptor.
void saveDescriptor(Session& session);

}  // namespace morfeta
