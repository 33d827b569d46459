#include "screens/InsertNotes.h"

#include "archive/NoteRecords.h"
#include "archive/OpenArchive.h"
#include "base/NumberText.h"
#include "editor/LineEditor.h"
#include "screens/DialogueText.h"
#include "screens/Session.h"
#include "widgets/YesNoPrompt.h"

namespace morfeta {
namespace {

void showOpeningScreen(Session& session) {
  TextScreen& screen = session.screen();
  screen.setColours(kPlainText);
  screen.clear();
  screen.locate(3, 33);
  screen.printLine("INSERIMENTO");

  const std::int64_t last = session.archive.descriptor.noteCount;
  if (last < 1) return;
  const std::string record = session.archive.records.read(last);
  screen.lineEnd();
  screen.lineEnd();
  screen.printText(fourDigitNumber(last));
  screen.printText("  ");
  // The record's own CR LF end two lines, so the entry rows keep their
  // distance under it.
  screen.printLine(record);
}

}  // namespace

void InsertNotes(Session& session) {
  TextScreen& screen = session.screen();
  showOpeningScreen(session);

  for (;;) {
    screen.lineEnd();
    screen.lineEnd();
    screen.lineEnd();
    screen.printText(fourDigitNumber(session.archive.descriptor.noteCount + 1));
    screen.printText(" ");
    LineEditor(session.console, session.answer, kNoteWidth, EntryMode::TextMode);
    if (session.answer.text.empty()) break;
    // The field holds at most 72 characters: always one record.
    const std::vector<std::string> records = noteRecords(session.answer.text);

    screen.lineEnd();
    printInThirdZone(screen, "Confermi ? ");
    if (YesNoPrompt(session.console, session.answer) == YesNoAnswer::Yes) {
      // A new archive may lie in the file of the one a result was found in.
      session.results.keepTextsOf(session.archive.descriptor.noteCount + 1,
                                  static_cast<std::int64_t>(records.size()));
      appendRecords(session.archive, records);
    }
  }

  saveDescriptor(session.archive);
}

}  // namespace morfeta
