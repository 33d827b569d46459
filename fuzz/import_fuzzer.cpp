// Arbitrary bytes as a file given to --import, the first byte choosing the
// format: the notes made from it are always storable records (at most 72
// characters, no control character, one or two records a note), and every
// refusal names a line. The same input given to --restore makes whole
// records, one or two a note, and when it is taken as it is, those records
// written out as --export --all writes them restore to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "archive/ArchiveDescriptor.h"
#include "archive/NoteRecords.h"
#include "base/NumberText.h"
#include "cli/ExportFormats.h"
#include "cli/ImportFormats.h"
#include "cli/NoteImport.h"
#include "cli/NoteRestore.h"

namespace {

constexpr std::size_t kRecord = morfeta::kRecordLength;

// The records a restore makes of `input`, or nothing when it refuses any.
std::optional<std::string> restored(const morfeta::ImportInput& input) {
  bool refused = false;
  morfeta::NoteRestoration restoration([&](const morfeta::InputProblem& problem) {
    if (problem.line == 0 || problem.message.empty()) std::abort();
    refused = true;
  });
  for (const morfeta::InputProblem& problem : input.problems) restoration.refuse(problem);
  for (const morfeta::InputNote& note : input.notes) {
    restoration.add({note.line, note.column, note.text, note.charactersPast, note.number});
  }
  restoration.finish();
  const std::string& records = restoration.records();
  if (records.size() % kRecord != 0) std::abort();
  const auto count = static_cast<std::int64_t>(records.size() / kRecord);
  if (count < restoration.notes() || count > 2 * restoration.notes()) std::abort();
  for (std::size_t at = 0; at < records.size(); at += kRecord) {
    if (records.compare(at + morfeta::kNoteWidth, 2, "\r\n") != 0) std::abort();
  }
  if (refused || input.broken) return std::nullopt;
  return records;
}

// The records as --export --all writes them in text: each note under its
// last record, a record ending in the mark joined with the next one.
std::string exportedWhole(const std::string& records) {
  std::string exported;
  std::string line;
  const std::size_t count = records.size() / kRecord;
  for (std::size_t k = 0; k < count;) {
    const bool joined = k + 1 < count && morfeta::continuesInNextRecord(
                                             std::string_view(records).substr(k * kRecord));
    const std::size_t length = joined ? 2 : 1;
    morfeta::noteLineInUtf8(line, std::string_view(records).substr(k * kRecord, length * kRecord));
    k += length;
    morfeta::appendTextLine(exported, static_cast<std::int64_t>(k), line);
  }
  return exported;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto format = static_cast<morfeta::NoteFormat>(data[0] % 3);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const morfeta::ImportInput input = morfeta::readImportInput(bytes, format);
  const morfeta::PreparedNotes prepared = morfeta::prepareNotes(input);
  const auto records = static_cast<std::int64_t>(prepared.records.size());
  if (records < prepared.notes || records > 2 * prepared.notes) std::abort();
  for (const std::string& record : prepared.records) {
    if (record.size() > 72) std::abort();
    for (char c : record) {
      const auto code = static_cast<unsigned char>(c);
      if (code < 32 || code == 127) std::abort();
    }
  }
  for (const morfeta::InputProblem& problem : prepared.problems) {
    if (problem.line == 0 || problem.message.empty()) std::abort();
  }
  if (input.broken && input.broken->line == 0) std::abort();

  if (const std::optional<std::string> whole = restored(input)) {
    const std::optional<std::string> again =
        restored(morfeta::readImportInput(exportedWhole(*whole), morfeta::NoteFormat::Text));
    if (again != whole) std::abort();
  }
  return 0;
}
