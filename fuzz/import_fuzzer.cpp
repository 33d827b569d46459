// Arbitrary bytes as a file given to --import, the first byte choosing the
// format: the notes made from it are always storable records (at most 72
// characters, no control character, one or two records a note), and every
// refusal names a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/ImportFormats.h"
#include "cli/NoteImport.h"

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
  return 0;
}
