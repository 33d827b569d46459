#pragma once

namespace morfeta {

struct Session;

// "FORMAZIONE ARCHIVIO": asks for the name and the path of a new archive
// and, once the user confirms, creates it. Whether it created one or was
// abandoned, the caller then closes all files and reads the descriptor
// again, which names the archive to use.
void ArchiveCreation(Session& session);

}  // namespace morfeta
