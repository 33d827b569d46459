#include "cli/ExportCommand.h"

#include <cstdint>
#include <string>

#include "archive/OpenArchive.h"
#include "cli/CommandOutput.h"
#include "cli/ExportFormats.h"
#include "cli/NoteListing.h"
#include "search/QueryMatcher.h"
#include "search/QueryParser.h"
#include "search/RecordScan.h"

namespace morfeta {
namespace {

int exportAll(const CommandLine& line, std::FILE* out) {
  OpenArchive archive(line.directory);
  openArchiveForReading(archive);
  // Every note is the one an expression of no terms finds: the same scan,
  // with the same joining of continued notes, as every search.
  QueryMatcher everyNote(parseQuery(""));
  ExportWriter writer(line.format);
  OutputBuffer output(out);
  writer.begin(output.text());
  const NoteLister lister(line.format, line.all);
  listRecords(archive.records, archive.descriptor.noteCount, everyNote, lister,
              [&](std::string_view made) { output.write(writer.notes(made)); });
  writer.end(output.text());
  output.flush();
  return kStatusDone;
}

}  // namespace

int runExportCommand(const CommandLine& line, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] { return exportAll(line, out); });
}

}  // namespace morfeta
