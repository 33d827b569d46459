/*
 * Writes single notes into an archive that the constructor opens and the object keeps open. Both
 * operations first work out the records, return a refusal if the text breaks a rule, and only then
 * change the archive. The mutex guards the one shared archive.
 */
#include "web/NoteWriter.h"

#include <variant>

#include "cli/ImportFormats.h"
#include "cli/NoteImport.h"

namespace morfeta {

NoteWriter::NoteWriter(const std::filesystem::path& directory) : archive_(directory) {
  openArchive(archive_);
}

NoteWriter::Outcome NoteWriter::insert(std::string_view utf8) {
  ImportInput input;
  input.notes.push_back(InputNote{1, 1, std::string(utf8), 0, std::nullopt});
  const PreparedNotes prepared = prepareNotes(input);
  Outcome outcome;
  if (!prepared.problems.empty()) {
    const InputProblem& problem = prepared.problems.front();
    outcome.refusal = UpdateRefusal{problem.column, problem.message};
    return outcome;
  }
  if (prepared.notes == 0) {
    outcome.refusal = UpdateRefusal{0, "nota vuota"};
    return outcome;
  }
  // Preparing the note uses local data alone, so the lock starts here. It must cover the count
  // read below too, or another thread's note could give its number to this one.
  std::lock_guard lock(mutex_);
  appendRecords(archive_, prepared.records);
  outcome.number = archive_.descriptor.noteCount;
  return outcome;
}

NoteWriter::Outcome NoteWriter::replace(std::int64_t number, std::string_view utf8) {
  // The plan is made from the archive's present records, so the lock is held from planning to
  // applying.
  std::lock_guard lock(mutex_);
  const PlannedUpdate planned = replacedNote(archive_, number, utf8);
  Outcome outcome;
  if (const auto* refusal = std::get_if<UpdateRefusal>(&planned)) {
    outcome.refusal = *refusal;
    return outcome;
  }
  const NoteUpdate& update = std::get<NoteUpdate>(planned);
  applyUpdate(archive_, update);
  outcome.number = noteHolding(archive_.records, archive_.descriptor.noteCount, number).last;
  return outcome;
}

}  // namespace morfeta
