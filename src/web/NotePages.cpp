/*
 * Gives the pages their notes, by search or by record number, as text in UTF-8. A chain search
 * visits every match to count it and keeps those of one page, while a tally already holds the
 * count and is asked for one page's share. Reading by number either joins the records of one
 * continued note or takes a range of records in one block. Pages and records are numbered from 1.
 */
#include "web/NotePages.h"

#include "archive/NoteUpdate.h"
#include "cli/ExportFormats.h"
#include "cli/SearchChain.h"
#include "search/QueryMatcher.h"

namespace morfeta {
FoundPage searchPage(const OpenArchive& archive, const std::vector<Query>& queries,
                     std::int64_t page) {
  FoundPage found;
  const std::int64_t first = (page - 1) * kNotesPerPage;
  std::int64_t index = 0;
  found.count =
      runSearchChain(archive, queries, [&](std::int64_t number, std::string_view examined) {
        // `index` is the place of a match among all matches, not its record number: page 3 keeps
        // 200 to 299. Matches past the page still pass through here, because the chain runs on for
        // the count.
        if (index >= first && index < first + kNotesPerPage) {
          ShownNote& note = found.notes.emplace_back();
          note.number = number;
          noteLineInUtf8(note.text, examined);
        }
        ++index;
      });
  return found;
}

bool searchesTheArchive(const std::vector<Query>& queries) {
  return !queries.empty() && !queries.back().withinPrevious;
}

FoundPage tallyPage(const OpenArchive& archive, const FoundTally& tally, const Query& query,
                    std::int64_t page) {
  FoundPage found;
  found.count = tally.total();
  tally.listFound(archive.records, QueryMatcher(query), (page - 1) * kNotesPerPage, kNotesPerPage,
                  [&](std::int64_t number, std::string_view examined) {
                    ShownNote& note = found.notes.emplace_back();
                    note.number = number;
                    noteLineInUtf8(note.text, examined);
                  });
  return found;
}

std::optional<ShownNote> noteOfRecord(const OpenArchive& archive, std::int64_t record) {
  const std::int64_t count = archive.descriptor.noteCount;
  if (record < 1 || record > count || !archive.records.isOpen()) return std::nullopt;
  const NoteRecordSpan span = noteHolding(archive.records, count, record);
  std::string examined;
  // The records are joined before the conversion, so the text is turned into UTF-8 as one note.
  for (std::int64_t at = span.first; at <= span.last; ++at) examined += archive.records.read(at);
  ShownNote note;
  note.number = span.last;
  noteLineInUtf8(note.text, examined);
  return note;
}

std::vector<ShownNote> listedRecords(const OpenArchive& archive, std::int64_t first,
                                     std::int64_t last) {
  std::vector<ShownNote> records;
  // A listing page past the end arrives with `last` below `first`; returning here keeps a zero or
  // negative length from reaching readBlock.
  if (last < first || !archive.records.isOpen()) return records;
  std::string block;
  archive.records.readBlock(first, last - first + 1, block);
  for (std::int64_t number = first; number <= last; ++number) {
    // With `first` 101, record 103 starts two record lengths into the block. substr throws if that
    // start lies beyond what was read.
    const std::size_t at = static_cast<std::size_t>(number - first) * kRecordLength;
    ShownNote& note = records.emplace_back();
    note.number = number;
    noteLineInUtf8(note.text, std::string_view(block).substr(at, kRecordLength));
  }
  return records;
}

}  // namespace morfeta
