/*
 * Carries out the commands that show, blank, extend or replace one note. Showing opens the archive
 * for reading and writes the note to `out` in the chosen export format. Changing plans the update,
 * applies it, closes the archive and then tells the old and new records on `err`. Both run inside
 * reportingFailures, and a refused request ends in kStatusNothing.
 */
#include "cli/NoteCommands.h"

#include <string>

#include "archive/NoteUpdate.h"
#include "archive/OpenArchive.h"
#include "base/Blanks.h"
#include "base/Cp437.h"
#include "base/NumberText.h"
#include "cli/CommandOutput.h"
#include "cli/ExportFormats.h"

namespace morfeta {
namespace {

void reportRefusal(std::FILE* err, const UpdateRefusal& refusal) {
  std::string message;
  // Column 5 puts "colonna 5 del testo: " before the message; column 0 adds no place.
  if (refusal.column > 0) message = "colonna " + std::to_string(refusal.column) + " del testo: ";
  reportMessage(err, message + refusal.message);
}

int showNote(const CommandLine& line, std::FILE* out, std::FILE* err) {
  OpenArchive archive(line.directory);
  openArchiveForReading(archive);
  if (const auto refusal = refusedNoteNumber(archive, line.noteNumber)) {
    reportRefusal(err, *refusal);
    return kStatusNothing;
  }
  const NoteRecordSpan span =
      noteHolding(archive.records, archive.descriptor.noteCount, line.noteNumber);
  std::string examined;
  // Both ends of the span belong to the note: first 7 and last 9 read 3 records.
  archive.records.readBlock(span.first, span.last - span.first + 1, examined);
  std::string text;
  noteLineInUtf8(text, examined);
  ExportWriter writer(line.format);
  OutputBuffer output(out);
  writer.begin(output.text());
  // The note goes out under the number of its last record, which may differ from the number asked
  // for.
  writer.note(output.text(), span.last, text);
  writer.end(output.text());
  output.flush();
  return kStatusDone;
}

PlannedUpdate plannedFor(const CommandLine& line, const OpenArchive& archive) {
  switch (line.action) {
    case Action::Blank:
      return blankedNote(archive, line.noteNumber);
    case Action::Append:
      return extendedNote(archive, line.noteNumber, line.noteText);
    default:
      return replacedNote(archive, line.noteNumber, line.noteText);
  }
}

void tellRecord(std::FILE* err, const char* when, std::int64_t number, const std::string& text) {
  const std::string shown = cp437ToUtf8Glyphs(viewWithoutTrailingBlanks(text));
  std::fprintf(err, "%s %s: %s\n", when, fullRecordNumber(number).c_str(), shown.c_str());
}

int updateNote(const CommandLine& line, std::FILE* err) {
  OpenArchive archive(line.directory);
  openArchive(archive);
  // The plan is made in full before anything is applied, so a refusal returns with no update
  // applied to the archive.
  const PlannedUpdate planned = plannedFor(line, archive);
  if (const auto* refusal = std::get_if<UpdateRefusal>(&planned)) {
    reportRefusal(err, *refusal);
    return kStatusNothing;
  }
  const NoteUpdate& update = std::get<NoteUpdate>(planned);
  applyUpdate(archive, update);
  // The archive is closed ahead of the quiet return and of the telling, so both ways out come
  // after the close.
  closeArchive(archive);
  if (line.quiet) return kStatusDone;
  for (std::size_t k = 0; k < update.after.size(); ++k) {
    // before[k] and after[k] are the same record in its two states: with first 10, k = 1 is record
    // 11.
    const std::int64_t number = update.first + static_cast<std::int64_t>(k);
    tellRecord(err, "Prima", number, update.before[k]);
    tellRecord(err, "Dopo ", number, update.after[k]);
  }
  return kStatusDone;
}

}  // namespace

int runShowCommand(const CommandLine& line, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] { return showNote(line, out, err); });
}

int runNoteUpdateCommand(const CommandLine& line, std::FILE* err) {
  return reportingFailures(err, [&] { return updateNote(line, err); });
}

}  // namespace morfeta
