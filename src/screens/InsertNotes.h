#pragma once

namespace morfeta {

struct Session;

// "Inserimento": appends new notes after the last one.
void InsertNotes(Session& session);

}  // namespace morfeta
