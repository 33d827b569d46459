#include "cli/Commands.h"

#include "cli/CheckCommand.h"
#include "cli/CommandOutput.h"
#include "cli/ExportCommand.h"
#include "cli/ImportCommand.h"
#include "cli/SearchCommand.h"

namespace morfeta {

int runCommand(const CommandLine& line, std::FILE* in, std::FILE* out, std::FILE* err) {
  switch (line.action) {
    case Action::Search:
      return runSearchCommand(line, out, err);
    case Action::Export:
      return runExportCommand(line, out, err);
    case Action::Import:
      return runImportCommand(line, in, out, err);
    case Action::Check:
      return runCheckCommand(line, out, err);
    default:
      reportMessage(err, "comando non previsto");
      return kStatusTrouble;
  }
}

}  // namespace morfeta
