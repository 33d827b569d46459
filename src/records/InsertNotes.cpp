#include "records/InsertNotes.h"

#include "shell/Session.h"

namespace morfeta {

void InsertNotes(Session&) {}

}  // namespace morfeta
