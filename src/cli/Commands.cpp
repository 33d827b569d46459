#include "cli/Commands.h"

#include "cli/ShellCheck.h"
#include "cli/ShellExport.h"
#include "cli/ShellImport.h"
#include "cli/ShellOutput.h"
#include "cli/ShellSearch.h"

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
