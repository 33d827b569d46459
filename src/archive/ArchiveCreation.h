#pragma once

namespace morfeta {

struct Session;

// "FORMAZIONE ARCHIVIO". Writes a new archive or abandons; either way the
// caller closes all files and reads the descriptor again.
void ArchiveCreation(Session& session);

}  // namespace morfeta
