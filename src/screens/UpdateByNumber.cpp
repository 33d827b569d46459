#include "screens/UpdateByNumber.h"

#include <cmath>
#include <optional>
#include <string>

#include "archive/NoteUpdate.h"
#include "editor/LineEditor.h"
#include "screens/DialogueText.h"
#include "screens/Session.h"
#include "widgets/YesNoPrompt.h"

namespace morfeta {
namespace {

constexpr int kNumberFieldWidth = 4;

void printInColours(TextScreen& screen, std::string_view text, int foreground, int background) {
  screen.setColours(foreground, background);
  screen.printText(text);
}

// The record the typed value names, or nothing when it lies outside the
// notes. The range is checked on the value as typed, so 5.4 is refused
// with five notes although it would round to 5. Halves go to the even
// number (2.5 selects 2), as nearbyint rounds in the default mode.
std::optional<std::int64_t> selectedRecord(double value, std::int64_t noteCount) {
  if (!(value >= 1 && value <= static_cast<double>(noteCount))) return std::nullopt;
  return static_cast<std::int64_t>(std::nearbyint(value));
}

// The old text with words appended, or nothing when no room is left or the
// user typed nothing.
std::optional<std::string> appendedText(Session& session, const std::string& oldText) {
  TextScreen& screen = session.screen();
  screen.lineEnd();
  const std::optional<AppendRoom> room = appendRoom(oldText);
  if (!room) return std::nullopt;

  printInColours(screen, room->prefix, 14, 2);
  screen.setColours(kPlainText);
  LineEditor(session.console, session.answer, room->width, EntryMode::TextMode);
  if (session.answer.text.empty()) return std::nullopt;
  return appendedRecordText(*room, session.answer.text);
}

// The blanked or extended text of the note, or nothing when the user
// leaves the note as it is.
std::optional<std::string> changedText(Session& session, const std::string& oldText) {
  TextScreen& screen = session.screen();
  printInThirdZone(screen, "Annullo  ? ");
  if (YesNoPrompt(session.console, session.answer) == YesNoAnswer::Yes) {
    return blankedRecordText();
  }
  printInThirdZone(screen, "Aggiungo ? ");
  if (YesNoPrompt(session.console, session.answer) == YesNoAnswer::No) return std::nullopt;
  return appendedText(session, oldText);
}

void updateRecord(Session& session, std::int64_t number) {
  TextScreen& screen = session.screen();
  const std::string oldText = session.archive.records.read(number).substr(0, kNoteWidth);
  screen.lineEnd();
  printInColours(screen, oldText, 15, 0);
  screen.lineEnd();
  screen.setColours(kPlainText);
  screen.lineEnd();

  const std::optional<std::string> newText = changedText(session, oldText);
  if (!newText) return;

  printInColours(screen, *newText, 15, 0);
  screen.lineEnd();
  screen.setColours(kPlainText);
  screen.lineEnd();
  printInThirdZone(screen, "Confermi ? ");
  if (YesNoPrompt(session.console, session.answer) == YesNoAnswer::Yes) {
    session.results.keepTextsOf(number, 1);
    applyUpdate(session.archive, NoteUpdate{number, {oldText}, {*newText}});
  }
}

}  // namespace

void UpdateByNumber(Session& session) {
  TextScreen& screen = session.screen();
  screen.setColours(kPlainText);
  screen.clear();
  screen.lineEnd();
  screen.tab(31);
  screen.printLine("AGGIORNAMENTO DATI");

  for (;;) {
    screen.lineEnd();
    printInThirdZone(screen, "Numero record ? ");
    LineEditor(session.console, session.answer, kNumberFieldWidth, EntryMode::NumberMode);
    if (session.answer.text.empty()) return;
    const std::optional<std::int64_t> number =
        selectedRecord(session.answer.value, session.archive.descriptor.noteCount);
    if (number) updateRecord(session, *number);
  }
}

}  // namespace morfeta
