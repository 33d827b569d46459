// morfeta-serve: the web view, which `morfeta --serve` hands its command
// line to. Only this program loads the HTTP and TLS libraries.
#include <cstdio>
#include <optional>

#include "cli/CommandOutput.h"
#include "cli/ProgramStart.h"
#include "web/ServeCommand.h"

int main(int argc, char** argv) {
  const std::optional<morfeta::CommandLine> line = morfeta::startProgram(argc, argv, stderr);
  if (!line) return morfeta::kStatusTrouble;
  if (line->action != morfeta::Action::Serve) {
    morfeta::reportMessage(stderr, "morfeta-serve si avvia con morfeta --serve");
    return morfeta::kStatusTrouble;
  }
  if (const auto problem = morfeta::directoryProblem(line->directory)) {
    morfeta::reportMessage(stderr, *problem);
    return morfeta::kStatusTrouble;
  }
  return morfeta::runServeCommand(*line, stdout, stderr);
}
