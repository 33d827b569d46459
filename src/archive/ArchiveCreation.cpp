#include "archive/ArchiveCreation.h"

#include "shell/Session.h"

namespace morfeta {

void ArchiveCreation(Session&) {}

}  // namespace morfeta
