#pragma once

namespace morfeta {

struct Session;

// Locks the archive of the session's directory, reads its descriptor file
// and opens (and locks) its record file. A missing descriptor is Failure 53;
// another run holding the archive is Failure 70, before anything is
// written; a record file missing while the descriptor counts notes is
// Failure 75.
void openArchive(Session& session);
// Closes the record file and releases the archive.
void closeArchive(Session& session);
// openArchive; while the descriptor is missing, the missing-archive message
// and dialogue, until a retry finds a descriptor or a creation writes one.
// Every other failure goes on to the caller.
void openArchiveWithRecovery(Session& session);
// Rewrites the descriptor file from the session's descriptor.
void saveDescriptor(Session& session);

}  // namespace morfeta
