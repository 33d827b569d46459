#include "cli/SearchCommand.h"

#include <cstdint>
#include <string>
#include <vector>

#include "archive/OpenArchive.h"
#include "base/Cp437.h"
#include "cli/CommandOutput.h"
#include "cli/ExportFormats.h"
#include "cli/NoteListing.h"
#include "search/FoundCount.h"
#include "search/FoundEntry.h"
#include "search/QueryMatcher.h"
#include "search/QueryParser.h"
#include "search/RecordScan.h"
#include "search/ResultSet.h"

namespace morfeta {
namespace {

// The expressions as the search screen would have them: code page 437.
// Nothing that the code page lacks can stand in a note, so such an
// expression is refused rather than searched.
bool parseExpressions(const std::vector<std::string>& expressions, std::vector<Query>& queries,
                      std::FILE* err) {
  for (const std::string& expression : expressions) {
    const Cp437Conversion converted = utf8ToCp437(expression);
    if (converted.problem != Cp437Conversion::Problem::None) {
      reportMessage(err, "--search " + expression + ": colonna " +
                             std::to_string(converted.column) + ": " +
                             conversionProblemText(converted.problem));
      return false;
    }
    queries.push_back(parseQuery(converted.text));
  }
  return true;
}

// The found records of a chain of searches, with what the entries alone
// cannot tell: the record number in full of each entry's note (an entry
// keeps only four digits of it) and how many number prefixes stand in
// front of the note's examined text.
struct ChainResult {
  ResultSet entries;
  std::vector<std::int64_t> recordNumbers;
  std::size_t prefixes = 0;
};

int searchChain(const CommandLine& line, std::FILE* out, std::FILE* err) {
  std::vector<Query> queries;
  if (!parseExpressions(line.searches, queries, err)) return kStatusTrouble;
  OpenArchive archive(line.directory);
  openArchiveForReading(archive);

  ChainResult chain;
  OutputBuffer output(out);
  std::int64_t count = 0;
  for (std::size_t k = 0; k < queries.size(); ++k) {
    const Query& query = queries[k];
    const bool last = k + 1 == queries.size();
    // Only a result that the next expression searches within is kept.
    const bool kept = !last && queries[k + 1].withinPrevious;
    const bool listed = last && !line.countOnly;
    std::vector<std::int64_t> numbers;
    count = 0;
    chain.entries.resetRunningCount();

    QueryMatcher matcher(query);
    const auto takeFound = [&](std::int64_t position, std::string_view examined,
                               std::int64_t recordNumber, std::size_t prefixes) {
      ++count;
      if (kept) {
        chain.entries.keep(position, examined);
        numbers.push_back(recordNumber);
      }
      if (listed) {
        appendNoteTextLine(output.text(), recordNumber,
                           examined.substr(prefixes * kEntryNumberWidth));
        output.flushIfFull();
      }
    };
    if (query.withinPrevious) {
      FoundSink sink([&](std::int64_t position, std::string_view examined) {
        takeFound(position, examined, chain.recordNumbers[static_cast<std::size_t>(position - 1)],
                  chain.prefixes);
      });
      scanPreviousResult(chain.entries, matcher, sink);
      chain.prefixes += 1;
    } else if (!kept && !listed) {
      count = countFoundNotes(archive.records, archive.descriptor.noteCount, matcher);
      chain.prefixes = 1;
    } else if (!kept) {
      const NoteLister lister(NoteFormat::Text, true);
      count = listRecords(archive.records, archive.descriptor.noteCount, matcher, lister,
                          [&](std::string_view made) { output.write(made); });
      chain.prefixes = 1;
    } else {
      if (kept && archive.records.isOpen()) {
        chain.entries.startArchiveNotes(archive.records, archive.descriptor.noteCount);
      }
      FoundSink sink([&](std::int64_t position, std::string_view examined) {
        takeFound(position, examined, position, 0);
      });
      scanRecords(archive.records, archive.descriptor.noteCount, matcher, sink);
      chain.prefixes = 1;
    }
    chain.entries.publish();
    chain.recordNumbers = std::move(numbers);
  }
  if (line.countOnly) output.text() += std::to_string(count) + "\n";
  output.flush();
  if (!line.countOnly) {
    std::fprintf(err, "Records trovati n. %lld\n", static_cast<long long>(count));
  }
  return count > 0 ? kStatusDone : kStatusNothing;
}

}  // namespace

int runSearchCommand(const CommandLine& line, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] { return searchChain(line, out, err); });
}

}  // namespace morfeta
