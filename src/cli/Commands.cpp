#include "cli/Commands.h"

#include "archive/ArchivePaths.h"
#include "archive/DescriptorFile.h"
#include "cli/CheckCommand.h"
#include "cli/CommandOutput.h"
#include "cli/ExportCommand.h"
#include "cli/HistoryCommand.h"
#include "cli/ImportCommand.h"
#include "cli/NoteCommands.h"
#include "cli/SearchCommand.h"

namespace morfeta {
namespace {

// Every command but the import reads an archive that must be there. A
// directory without one is failure 53, as any missing file, told with how
// to make the archive rather than the system's "No such file".
bool reportedMissingArchive(const CommandLine& line, std::FILE* err) {
  if (line.action == Action::Import || entryExists(descriptorFilePath(line.directory))) {
    return false;
  }
  // The commands that make one, spelt for this directory.
  const std::string command =
      line.directory == "." ? "morfeta" : "morfeta -C " + line.directory.string();
  reportFailure(err,
                Failure(failures::kFileNotFound, "archive presence",
                        noArchiveIn(line.directory) + "; si crea con '" + command +
                            "' a tutto schermo o con '" + command + " --import FILE --name NOME'"));
  return true;
}

}  // namespace

int runCommand(const CommandLine& line, std::FILE* in, std::FILE* out, std::FILE* err) {
  if (reportedMissingArchive(line, err)) return kStatusTrouble;
  switch (line.action) {
    case Action::Search:
      return runSearchCommand(line, out, err);
    case Action::Export:
      return runExportCommand(line, out, err);
    case Action::Import:
      return runImportCommand(line, in, out, err);
    case Action::Check:
      return runCheckCommand(line, out, err);
    case Action::Show:
      return runShowCommand(line, out, err);
    case Action::Blank:
    case Action::Append:
    case Action::Set:
      return runNoteUpdateCommand(line, err);
    case Action::History:
      return runHistoryCommand(line, out, err);
    case Action::Undo:
      return runUndoCommand(line, out, err);
    default:
      reportMessage(err, "comando non previsto");
      return kStatusTrouble;
  }
}

}  // namespace morfeta
