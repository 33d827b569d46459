/*
 * Rebuilds records from numbered notes, using the step from one number to the next to tell whether
 * a note fills one record or two. Entries must come in the input's order, and finish() must follow
 * the last one, or a final record held back for ending in the mark is lost.
 */
#include "cli/NoteRestore.h"

#include "archive/ArchiveDescriptor.h"
#include "archive/NoteRecords.h"
#include "archive/RecordFile.h"
#include "base/Cp437.h"

namespace morfeta {

void NoteRestoration::add(const InputNoteText& note) {
  if (stopped_) return;
  const std::size_t width = kNoteWidth;
  // Another entry has come, so the held record was not the last: it is refused at its 72nd
  // character and taken out of the count it had already entered.
  if (waiting_) {
    refuse({waitingNote_.line, waitingNote_.column + width - 1,
            "nota che finisce con @ e si unirebbe alla nota seguente"});
    waiting_.reset();
    --notes_;
  }
  const auto refuseNote = [&](std::size_t column, std::string message) {
    refuse({note.line, column, std::move(message)});
  };
  if (!note.number) {
    refuseNote(0, "nota senza numero: si ripristina soltanto ciò che --export --all scrive");
    stopped_ = true;
    return;
  }
  // With next_ at 5, number 5 gives one record and 6 gives two; 4 gives 0 and 7 gives 3, both out
  // of order.
  const std::int64_t records = *note.number - next_ + 1;
  if (records != 1 && records != 2) {
    refuseNote(0, "nota " + std::to_string(*note.number) + " dopo la " + std::to_string(next_ - 1) +
                      ": --export --all scrive ogni record");
    stopped_ = true;
    return;
  }
  // Moved on before the text is checked, so that a note refused for its text does not put the
  // following numbers out of step.
  next_ = *note.number + 1;
  const std::size_t room = records == 1 ? width : static_cast<std::size_t>(kLongestNote);
  const Cp437Conversion converted = glyphsToCp437(note.text);
  if (converted.problem != Cp437Conversion::Problem::None) {
    refuseNote(note.column + converted.column - 1, conversionProblemText(converted.problem));
    return;
  }
  const std::string& text = converted.text;
  if (const std::size_t length = text.size() + note.charactersPast; length > room) {
    refuseNote(note.column + room,
               "nota di " + std::to_string(length) + " caratteri in " +
                   (records == 1 ? "un record, più di " : "due record, più di ") +
                   std::to_string(room));
    return;
  }
  ++notes_;
  if (records == 1 && text.size() == width && text.back() == kContinuationMark) {
    waiting_ = text;
    waitingNote_ = {note.line, note.column, {}, 0, note.number};
    return;
  }
  if (records == 1) {
    appendRecordLayout(records_, text);
  } else {
    // The mark must stand in the 72nd place: a text of 100 characters splits into 71 and 29, while
    // one of 40 is filled with blanks to 71 and followed by a blank record.
    std::string first = text.substr(0, width - 1);
    first.resize(width - 1, ' ');
    appendRecordLayout(records_, first + kContinuationMark);
    appendRecordLayout(records_, text.size() > width - 1 ? text.substr(width - 1) : std::string());
  }
}

void NoteRestoration::finish() {
  if (!waiting_) return;
  appendRecordLayout(records_, *waiting_);
  waiting_.reset();
}

}  // namespace morfeta
