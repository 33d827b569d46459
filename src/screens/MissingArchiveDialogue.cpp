/*
 * Tells the user that the archive is missing, and in a separate step asks whether to create one,
 * handing the answer back as a choice for the caller to act on.
 */
#include "screens/MissingArchiveDialogue.h"

#include "screens/Session.h"
#include "widgets/YesNoPrompt.h"

namespace morfeta {
namespace {

constexpr double kMessageSeconds = 1.0;

}  // namespace

void MissingArchiveMessage(Session& session) {
  TextScreen& screen = session.screen();
  screen.clear();
  screen.locate(1, 29);
  screen.printText("Manca l'archivio !");
  session.archive.records.close();
  session.console.pause(kMessageSeconds);
}

MissingArchiveChoice MissingArchiveDialogue(Session& session) {
  TextScreen& screen = session.screen();
  screen.clear();
  screen.locate(2, 29);
  screen.printText("Creo un nuovo archivio ? ");
  // The question ends with a zone move: the answer stands at column 57.
  screen.nextZone();
  StrictYesNoPrompt(session.console, session.answer);
  // The prompt leaves its answer in session.answer; "S" alone leads to a creation, and anything
  // else counts as a retry.
  return session.answer.text == "S" ? MissingArchiveChoice::Create : MissingArchiveChoice::Retry;
}

}  // namespace morfeta
