/*
 * Asks for a name and a path, warns, and creates the archive only after a yes. The prompts share
 * session.answer, so the name is copied into a local descriptor before the yes/no prompt is handed
 * the same object. Both early returns leave session.archive.descriptor as it was.
 */
#include "screens/ArchiveCreation.h"

#include "archive/ArchiveDescriptor.h"
#include "archive/NewArchive.h"
#include "editor/LineEditor.h"
#include "editor/PathInput.h"
#include "screens/Session.h"
#include "widgets/YesNoPrompt.h"

namespace morfeta {

void ArchiveCreation(Session& session) {
  TextScreen& screen = session.screen();
  screen.clear();
  screen.locate(2, 30);
  screen.printText("FORMAZIONE ARCHIVIO");
  screen.locate(5, 1);
  screen.printText(" -Nome dell'archivio ? ");
  LineEditor(session.console, session.answer, kArchiveNameWidth, EntryMode::TextMode);
  if (session.answer.text.empty()) return;

  ArchiveDescriptor fresh;
  fresh.name = session.answer.text;
  fresh.noteCount = 0;
  fresh.configurationMarker = kNewConfigurationMarker;

  screen.lineEnd();
  screen.printText("Path  es. A:\\     : ");
  fresh.path = PathInput(session.console);

  screen.lineEnd();
  screen.locate(screen.row(), 5);
  screen.printLine("ATTENTO: se vi \x8A gi\x85 un archivio Morfeta, verr\x85 cancellato !!");
  screen.lineEnd();
  screen.locate(screen.row(), 30);
  screen.printText("Devo procedere ? ");
  if (YesNoPrompt(session.console, session.answer) != YesNoAnswer::Yes) return;

  // The session takes over the descriptor only once createArchive has returned; an exception from
  // it would leave the old one in place.
  createArchive(session.archive.directory, fresh);
  session.archive.descriptor = fresh;
}

}  // namespace morfeta
