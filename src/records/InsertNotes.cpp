#include "records/InsertNotes.h"

#include "archive/Archive.h"
#include "console/NumberText.h"
#include "editor/LineEditor.h"
#include "records/DialogueText.h"
#include "shell/Session.h"
#include "shell/widgets/YesNoPrompt.h"

namespace morfeta {
namespace {

void showOpeningScreen(Session& session) {
  TextScreen& screen = session.screen();
  screen.setColours(7, 0);
  screen.clear();
  screen.locate(3, 33);
  screen.printLine("INSERIMENTO");

  const std::int64_t last = session.descriptor.noteCount;
  if (last < 1) return;
  const std::string record = session.records.read(last);
  screen.lineEnd();
  screen.lineEnd();
  screen.printText(fourDigitNumber(last));
  screen.printText("  ");
  // The record's own CR LF end two lines, so the entry rows keep their
  // distance under it.
  screen.printLine(record);
}

// The record is flushed before the count that covers it is stored, so a
// stop at any moment leaves every confirmed note in the archive and never a
// count beyond the notes on the disk.
void appendNote(Session& session, const std::string& note) {
  const std::int64_t number = session.descriptor.noteCount + 1;
  session.records.write(number, note);
  session.descriptor.noteCount = number;
  saveDescriptor(session);
}

}  // namespace

void InsertNotes(Session& session) {
  TextScreen& screen = session.screen();
  showOpeningScreen(session);

  for (;;) {
    screen.lineEnd();
    screen.lineEnd();
    screen.lineEnd();
    screen.printText(fourDigitNumber(session.descriptor.noteCount + 1));
    screen.printText(" ");
    LineEditor(session.console, session.answer, kNoteWidth, EntryMode::TextMode);
    if (session.answer.text.empty()) break;
    const std::string note = toCapitals(session.answer.text);

    screen.lineEnd();
    printInThirdZone(screen, "Confermi ? ");
    if (YesNoPrompt(session.console, session.answer) == YesNoAnswer::Yes) {
      appendNote(session, note);
    }
  }

  saveDescriptor(session);
}

}  // namespace morfeta
