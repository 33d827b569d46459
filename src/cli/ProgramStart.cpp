/*
 * Ignores SIGXFSZ, a setting that also survives an exec, then parses the arguments after the
 * program's name; an empty result means the fault has already been reported.
 */
#include "cli/ProgramStart.h"

#include <csignal>
#include <string>
#include <vector>

#include "cli/CommandOutput.h"

namespace morfeta {

std::optional<CommandLine> startProgram(int argc, char** argv, std::FILE* err) {
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    reportMessage(err, error.what());
    std::fprintf(err, "%s\n", kUsageHint);
    return std::nullopt;
  }
}

}  // namespace morfeta
