#include "cli/NoteImport.h"

#include <algorithm>

#include "archive/ArchiveDescriptor.h"
#include "archive/NoteRecords.h"
#include "base/ControlCodes.h"
#include "base/Cp437.h"

namespace morfeta {
namespace {

// Why the note cannot be stored, or an empty message.
InputProblem problemOf(const InputNote& note, const std::string& cp437) {
  const auto at = [&note](std::size_t column, std::string message) {
    return InputProblem{note.line, note.column + column - 1, std::move(message)};
  };
  for (std::size_t k = 0; k < cp437.size(); ++k) {
    if (isControlCode(cp437[k])) return at(k + 1, "carattere di controllo");
  }
  const std::size_t length = cp437.find_last_not_of(' ') + 1;
  if (length > static_cast<std::size_t>(kLongestNote)) {
    return at(kLongestNote + 1, "nota di " + std::to_string(length) + " caratteri, più di " +
                                    std::to_string(kLongestNote));
  }
  if (length == static_cast<std::size_t>(kNoteWidth) && cp437[length - 1] == kContinuationMark) {
    return at(length, "nota di 72 caratteri che finisce con @: si unirebbe alla nota seguente");
  }
  return {};
}

}  // namespace

PreparedNotes prepareNotes(const ImportInput& input) {
  PreparedNotes prepared;
  prepared.problems = input.problems;
  for (const InputNote& note : input.notes) {
    const Cp437Conversion converted = utf8ToCp437(note.text);
    if (converted.problem != Cp437Conversion::Problem::None) {
      prepared.problems.push_back({note.line, note.column + converted.column - 1,
                                   conversionProblemText(converted.problem)});
      continue;
    }
    if (converted.text.find_first_not_of(' ') == std::string::npos) {
      ++prepared.blankLines;
      continue;
    }
    if (InputProblem problem = problemOf(note, converted.text); !problem.message.empty()) {
      prepared.problems.push_back(std::move(problem));
      continue;
    }
    for (std::string& record : noteRecords(converted.text)) {
      prepared.records.push_back(std::move(record));
    }
    ++prepared.notes;
  }
  std::stable_sort(prepared.problems.begin(), prepared.problems.end(),
                   [](const InputProblem& a, const InputProblem& b) { return a.line < b.line; });
  return prepared;
}

}  // namespace morfeta
