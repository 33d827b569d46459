#include "web/NotePages.h"

#include "cli/ExportFormats.h"
#include "cli/SearchChain.h"

namespace morfeta {
namespace {

// How far back a chain of continued records is followed to learn where
// the note of a record starts; a chain longer than that is damage.
constexpr std::int64_t kLongestChainWalked = 1 << 16;

bool continues(std::string_view record) {
  return record.size() >= kNoteWidth && record[kNoteWidth - 1] == kContinuationMark;
}

}  // namespace

FoundPage searchPage(const OpenArchive& archive, const std::vector<Query>& queries,
                     std::int64_t page) {
  FoundPage found;
  const std::int64_t first = (page - 1) * kNotesPerPage;
  std::int64_t index = 0;
  found.count =
      runSearchChain(archive, queries, [&](std::int64_t number, std::string_view examined) {
        if (index >= first && index < first + kNotesPerPage) {
          ShownNote& note = found.notes.emplace_back();
          note.number = number;
          noteLineInUtf8(note.text, examined);
        }
        ++index;
      });
  return found;
}

std::optional<ShownNote> noteHolding(const OpenArchive& archive, std::int64_t record) {
  const std::int64_t count = archive.descriptor.noteCount;
  if (record < 1 || record > count || !archive.records.isOpen()) return std::nullopt;
  // Records pair from the start of a chain of continued records: the first
  // with the second, the third with the fourth, as the search reads them.
  std::int64_t start = record;
  while (start > 1 && record - start < kLongestChainWalked &&
         continues(archive.records.read(start - 1))) {
    --start;
  }
  std::string examined;
  for (std::int64_t at = start; at <= record;) {
    examined = archive.records.read(at);
    if (continues(examined) && at < count) {
      examined += archive.records.read(at + 1);
      at += 2;
    } else {
      at += 1;
    }
    if (at > record) {
      ShownNote note;
      note.number = at - 1;
      noteLineInUtf8(note.text, examined);
      return note;
    }
  }
  return std::nullopt;
}

std::vector<ShownNote> listedRecords(const OpenArchive& archive, std::int64_t first,
                                     std::int64_t last) {
  std::vector<ShownNote> records;
  if (last < first || !archive.records.isOpen()) return records;
  std::string block;
  archive.records.readBlock(first, last - first + 1, block);
  for (std::int64_t number = first; number <= last; ++number) {
    const std::size_t at = static_cast<std::size_t>(number - first) * kRecordLength;
    ShownNote& note = records.emplace_back();
    note.number = number;
    noteLineInUtf8(note.text, std::string_view(block).substr(at, kRecordLength));
  }
  return records;
}

}  // namespace morfeta
