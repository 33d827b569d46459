#pragma once

namespace morfeta {

struct Session;

// "Aggiornamento": blanks or extends a note by its record number.
void UpdateByNumber(Session& session);

}  // namespace morfeta
