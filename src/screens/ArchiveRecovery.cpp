#include "screens/ArchiveRecovery.h"

#include "archive/OpenArchive.h"
#include "screens/ArchiveCreation.h"
#include "screens/MissingArchiveDialogue.h"
#include "screens/Session.h"

namespace morfeta {

void ArchiveRecovery(Session& session) {
  // A loop, not a recursion: the user may answer N or abandon a creation
  // any number of times.
  while (!openArchiveIfPresent(session.archive)) {
    MissingArchiveMessage(session);
    if (MissingArchiveDialogue(session) == MissingArchiveChoice::Create) {
      ArchiveCreation(session);
    }
  }
}

}  // namespace morfeta
