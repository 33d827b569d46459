#pragma once

namespace morfeta {

struct Session;

enum class MissingArchiveChoice { Retry, Create };

// "Manca l'archivio !" on a cleared screen, the record file closed, and a
// pause of about a second in which the message can be read.
void MissingArchiveMessage(Session& session);

// "Creo un nuovo archivio ? ": only S or N answers it.
MissingArchiveChoice MissingArchiveDialogue(Session& session);

}  // namespace morfeta
