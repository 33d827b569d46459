#include "cli/NoteRestore.h"

#include <string>

#include "archive/ArchiveDescriptor.h"
#include "archive/NoteRecords.h"
#include "base/Cp437.h"

namespace morfeta {

PreparedNotes restoredRecords(const ImportInput& input) {
  PreparedNotes restored;
  restored.problems = input.problems;
  const std::size_t width = kNoteWidth;
  std::int64_t next = 1;  // the record the next note starts in
  for (std::size_t k = 0; k < input.notes.size(); ++k) {
    const InputNote& note = input.notes[k];
    const auto refuse = [&](std::size_t column, std::string message) {
      restored.problems.push_back({note.line, column, std::move(message)});
    };
    if (!note.number) {
      refuse(0, "nota senza numero: si ripristina soltanto ciò che --export --all scrive");
      break;
    }
    const std::int64_t records = *note.number - next + 1;
    if (records != 1 && records != 2) {
      refuse(0, "nota " + std::to_string(*note.number) + " dopo la " + std::to_string(next - 1) +
                    ": --export --all scrive ogni record");
      break;
    }
    next = *note.number + 1;
    const Cp437Conversion converted = glyphsToCp437(note.text);
    if (converted.problem != Cp437Conversion::Problem::None) {
      refuse(note.column + converted.column - 1, conversionProblemText(converted.problem));
      continue;
    }
    const std::string& text = converted.text;
    const std::size_t room = records == 1 ? width : static_cast<std::size_t>(kLongestNote);
    if (text.size() > room) {
      refuse(note.column + room, "nota di " + std::to_string(text.size()) + " caratteri in " +
                                     (records == 1 ? "un record, più di " : "due record, più di ") +
                                     std::to_string(room));
      continue;
    }
    const bool last = k + 1 == input.notes.size();
    if (records == 1 && !last && text.size() == width && text.back() == kContinuationMark) {
      refuse(note.column + width - 1, "nota che finisce con @ e si unirebbe alla nota seguente");
      continue;
    }
    if (records == 1) {
      restored.records.push_back(text);
    } else {
      std::string first = text.substr(0, width - 1);
      first.resize(width - 1, ' ');
      restored.records.push_back(first + kContinuationMark);
      restored.records.push_back(text.size() > width - 1 ? text.substr(width - 1) : std::string());
    }
    ++restored.notes;
  }
  return restored;
}

}  // namespace morfeta
