#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/Cp437.h"
#include "cli/CommandLine.h"
#include "cli/CommandOutput.h"
#include "cli/Commands.h"
#include "cli/ProgramStart.h"
#include "cli/ServerProgram.h"
#include "console/Clock.h"
#include "console/Console.h"
#include "console/TerminalBackend.h"
#include "menu/ErrorTrap.h"
#include "menu/StartUp.h"
#include "printer/PrinterPort.h"
#include "printer/SpoolerPrinterSink.h"
#include "screens/Session.h"
#include "sound/SystemSound.h"

namespace {

void printLines(std::FILE* stream, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string text = morfeta::cp437ToUtf8Text(line) + "\n";
    std::fputs(text.c_str(), stream);
  }
  std::fflush(stream);
}

morfeta::ProgramEnd run(const std::filesystem::path& directory) {
  morfeta::TerminalBackend terminal;
  morfeta::SystemClock clock;
  morfeta::Console console(terminal, clock);
  const auto sound = morfeta::makeSystemSound();
  morfeta::SpoolerPrinterSink printerSink;
  // A wait for the spooler ends with the program, as a wait for a key does.
  printerSink.setInterruptionCheck([&terminal] { terminal.throwIfAskedToEnd(); });
  morfeta::PrinterPort printer(printerSink);
  morfeta::Session session(console, *sound, printer, directory);

  morfeta::ProgramEnd end = morfeta::ErrorTrap(session, morfeta::StartUp);
  sound->stop();
  terminal.leave();
  return end;
}

int runFullScreen(const std::filesystem::path& directory) {
  try {
    const morfeta::ProgramEnd end = run(directory);
    // Leaving the full-screen mode erases it, so what the user must still
    // read is written again to the terminal's ordinary output.
    printLines(stdout, end.goodbye);
    printLines(stderr, end.report);
    if (!end.reportDetail.empty()) std::fprintf(stderr, "%s\n", end.reportDetail.c_str());
    return end.status;
  } catch (const morfeta::TerminalUnusable& unusable) {
    morfeta::reportMessage(stderr, unusable.what());
    if (!unusable.hint().empty()) morfeta::reportMessage(stderr, unusable.hint());
    return morfeta::kFailureStatus;
  } catch (const std::exception& error) {
    morfeta::reportMessage(stderr, error.what());
    return morfeta::kFailureStatus;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<morfeta::CommandLine> read = morfeta::startProgram(argc, argv, stderr);
  if (!read) return morfeta::kStatusTrouble;
  const morfeta::CommandLine& line = *read;
  switch (line.action) {
    case morfeta::Action::Help:
      return morfeta::writeWholeText(stdout, stderr, morfeta::kUsageText);
    case morfeta::Action::Version:
      return morfeta::writeWholeText(stdout, stderr,
                                     std::string("morfeta ") + MORFETA_VERSION + "\n" +
                                         MORFETA_COPYRIGHT +
                                         "\nLicenza MIT <https://opensource.org/licenses/MIT>.\n");
    default:
      break;
  }
  if (const auto problem = morfeta::directoryProblem(line.directory)) {
    morfeta::reportMessage(stderr, *problem);
    return morfeta::kStatusTrouble;
  }
  if (line.action == morfeta::Action::FullScreen) return runFullScreen(line.directory);
  if (line.action == morfeta::Action::Serve) return morfeta::startServerProgram(argv, stderr);
  return morfeta::runCommand(line, stdin, stdout, stderr);
}
