/*
 * Checks and parses every expression before the archive is opened, then runs them as one chain and
 * sends the notes through an export writer to a buffered output. Notes and the bare count go to
 * `out`; warnings and the closing total go to `err`, so the listing can be redirected alone.
 */
#include "cli/SearchCommand.h"

#include <cstdint>
#include <string>

#include "archive/OpenArchive.h"
#include "base/Cp437.h"
#include "cli/CommandOutput.h"
#include "cli/ExportFormats.h"
#include "cli/NoteListing.h"
#include "cli/OperatorWarning.h"
#include "cli/SearchChain.h"
#include "search/RecordScan.h"

namespace morfeta {
namespace {

int searchChain(const CommandLine& line, std::FILE* out, std::FILE* err) {
  const ParsedExpressions parsed = parseExpressions(line.searches);
  if (parsed.refusal) {
    reportMessage(err, "--search " + *parsed.refusal);
    return kStatusTrouble;
  }
  for (std::size_t k = 0; k < parsed.queries.size(); ++k) {
    // The conversion cannot fail here, as parseExpressions() has accepted every expression, and it
    // made one query for each, so the same index fits both lists.
    const std::string expression = utf8ToCp437(line.searches[k]).text;
    if (const auto warning = operatorWarning(expression, parsed.queries[k])) {
      reportMessage(err, "avviso: --search " + *warning);
    }
  }
  OpenArchive archive(line.directory);
  openArchiveForReading(archive);

  OutputBuffer output(out);
  ExportWriter writer(line.format);
  if (!line.countOnly) writer.begin(output.text());
  const NoteLister lister(line.format, true);
  std::string noteText;
  // At most one of the two callbacks does the listing. "A" then "#B" goes note by note through the
  // first; "#A" then "B" starts afresh at "B", a search of the archive alone, and is listed whole
  // through the second. With a count only, neither is called.
  const std::int64_t count = runSearchChain(
      archive, parsed.queries,
      [&](std::int64_t number, std::string_view examined) {
        noteLineInUtf8(noteText, examined);
        writer.note(output.text(), number, noteText);
        output.flushIfFull();
      },
      line.countOnly ? 0 : kEveryFoundNote,
      [&](QueryMatcher& matcher) {
        return listRecords(archive.records, archive.descriptor.noteCount, matcher, lister,
                           [&](std::string_view made) { output.write(writer.notes(made)); });
      });
  if (line.countOnly) {
    output.text() += std::to_string(count) + "\n";
  } else {
    writer.end(output.text());
  }
  output.flush();
  if (!line.countOnly && !line.quiet) std::fprintf(err, "%s\n", foundCountText(count).c_str());
  return count > 0 ? kStatusDone : kStatusNothing;
}

}  // namespace

int runSearchCommand(const CommandLine& line, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] { return searchChain(line, out, err); });
}

}  // namespace morfeta
