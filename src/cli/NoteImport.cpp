/*
 * Turns the entries of an import into fixed-length records, or into refusals that name a line and
 * a column. A note is tried first as plain ASCII and only otherwise converted, checked and split;
 * both ways append to the same buffer and counts, so they must agree on what is blank and what is
 * refused. prepareNotes() runs this over a whole input, then cuts the buffer back into trimmed
 * texts.
 */
#include "cli/NoteImport.h"

#include <algorithm>

#include "archive/ArchiveDescriptor.h"
#include "archive/NoteRecords.h"
#include "archive/RecordFile.h"
#include "base/Blanks.h"
#include "base/Capitals.h"
#include "base/ControlCodes.h"
#include "base/Cp437.h"

namespace morfeta {
namespace {

// Why the note cannot be stored, or an empty message. `cp437` is the kept
// text converted; `past` characters of the note went on beyond it.
InputProblem problemOf(const InputNoteText& note, const std::string& cp437, std::size_t past) {
  const auto at = [&note](std::size_t column, std::string message) {
    // Both columns count from 1, hence the minus one: character 3 of a note starting in column 10
    // is in column 12.
    return InputProblem{note.line, note.column + column - 1, std::move(message)};
  };
  for (std::size_t k = 0; k < cp437.size(); ++k) {
    if (isControlCode(cp437[k])) {
      return at(k + 1, conversionProblemText(Cp437Conversion::Problem::Control));
    }
  }
  // Trailing blanks count only when more of the note followed them; at its end they are dropped,
  // so 72 characters and ten blanks make a length of 72.
  const std::size_t length = past > 0 ? cp437.size() + past : cp437.find_last_not_of(' ') + 1;
  if (length > static_cast<std::size_t>(kLongestNote)) {
    return at(kLongestNote + 1, "nota di " + std::to_string(length) + " caratteri, più di " +
                                    std::to_string(kLongestNote));
  }
  if (length == static_cast<std::size_t>(kNoteWidth) && cp437[length - 1] == kContinuationMark) {
    return at(length, "nota di 72 caratteri che finisce con @: si unirebbe alla nota seguente");
  }
  return {};
}

// A byte that stands for itself in code page 437 and is no control code.
constexpr bool isPlainPrintable(char c) { return c >= ' ' && c <= '~'; }

}  // namespace

void NoteRecordMaker::refuse(const InputProblem& problem) {
  ++refusals_;
  refused_(problem);
}

bool NotePreparation::addPlain(std::string_view text) {
  // Loops without an early way out, which the compiler makes wide.
  bool plain = true;
  // The bytes of a multi-byte UTF-8 character fall outside the range whether char is signed or
  // not, so text that passes has one byte per character.
  for (const char c : text) plain &= isPlainPrintable(c);
  if (!plain) return false;
  std::size_t used = text.size();
  while (used > 0 && text[used - 1] == ' ') --used;
  if (used == 0) {
    ++blankLines_;
    return true;
  }
  // Left to add(), whose slower path refuses it with its column.
  if (used == static_cast<std::size_t>(kNoteWidth) && text[used - 1] == kContinuationMark) {
    return false;
  }
  const char* from = text.data();
  char* record = appendBlankRecord(records_);
  for (std::size_t k = 0; k < used; ++k) record[k] = capitalOf(from[k]);
  ++notes_;
  return true;
}

void NotePreparation::add(const InputNoteText& note) {
  if (note.charactersPast == 0 && note.text.size() <= static_cast<std::size_t>(kNoteWidth) &&
      addPlain(note.text)) {
    return;
  }
  const Cp437Conversion converted = utf8ToCp437(note.text);
  if (converted.problem != Cp437Conversion::Problem::None) {
    refuse(
        {note.line, note.column + converted.column - 1, conversionProblemText(converted.problem)});
    return;
  }
  // Reached by 80 blanks, for instance, which are too long for addPlain(). A blank kept part with
  // characters past it goes on to the length check instead.
  if (note.charactersPast == 0 && converted.text.find_first_not_of(' ') == std::string::npos) {
    ++blankLines_;
    return;
  }
  if (InputProblem problem = problemOf(note, converted.text, note.charactersPast);
      !problem.message.empty()) {
    refuse(problem);
    return;
  }
  for (const std::string& record : noteRecords(converted.text)) {
    appendRecordLayout(records_, record);
  }
  ++notes_;
}

PreparedNotes prepareNotes(const ImportInput& input) {
  PreparedNotes prepared;
  NotePreparation preparation(
      [&prepared](const InputProblem& problem) { prepared.problems.push_back(problem); });
  for (const InputProblem& problem : input.problems) preparation.refuse(problem);
  for (const InputNote& note : input.notes) {
    preparation.add({note.line, note.column, note.text, note.charactersPast, note.number});
  }
  const std::string& records = preparation.records();
  for (std::size_t at = 0; at < records.size(); at += kRecordLength) {
    prepared.records.push_back(
        withoutTrailingBlanks(std::string_view(records).substr(at, kNoteWidth)));
  }
  prepared.notes = preparation.notes();
  prepared.blankLines = preparation.blankLines();
  // The input's own problems were taken in before those of the notes; the stable sort merges both
  // by line and keeps the order within a line.
  std::stable_sort(prepared.problems.begin(), prepared.problems.end(),
                   [](const InputProblem& a, const InputProblem& b) { return a.line < b.line; });
  return prepared;
}

}  // namespace morfeta
