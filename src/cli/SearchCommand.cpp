#include "cli/SearchCommand.h"

#include <cstdint>
#include <string>

#include "archive/OpenArchive.h"
#include "cli/CommandOutput.h"
#include "cli/ExportFormats.h"
#include "cli/NoteListing.h"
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
  OpenArchive archive(line.directory);
  openArchiveForReading(archive);

  OutputBuffer output(out);
  const NoteLister lister(NoteFormat::Text, true);
  const std::int64_t count = runSearchChain(
      archive, parsed.queries,
      [&](std::int64_t number, std::string_view examined) {
        appendNoteTextLine(output.text(), number, examined);
        output.flushIfFull();
      },
      line.countOnly ? 0 : kEveryFoundNote,
      [&](QueryMatcher& matcher) {
        return listRecords(archive.records, archive.descriptor.noteCount, matcher, lister,
                           [&](std::string_view made) { output.write(made); });
      });
  if (line.countOnly) output.text() += std::to_string(count) + "\n";
  output.flush();
  if (!line.countOnly) std::fprintf(err, "%s\n", foundCountText(count).c_str());
  return count > 0 ? kStatusDone : kStatusNothing;
}

}  // namespace

int runSearchCommand(const CommandLine& line, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] { return searchChain(line, out, err); });
}

}  // namespace morfeta
