#pragma once

namespace morfeta {

struct Session;

// Opens the session's archive; while the descriptor is missing, the
// missing-archive message and dialogue, until a retry finds a descriptor or
// a creation writes one. Every other failure goes on to the caller.
void ArchiveRecovery(Session& session);

}  // namespace morfeta
