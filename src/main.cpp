#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "base/Cp437.h"
#include "console/Clock.h"
#include "console/Console.h"
#include "console/TerminalBackend.h"
#include "console/printer/PrinterPort.h"
#include "console/printer/SpoolerPrinterSink.h"
#include "console/sound/SystemSound.h"
#include "session/Session.h"
#include "shell/ErrorTrap.h"
#include "shell/StartUp.h"

namespace {

constexpr const char* kUsage =
    "Uso: morfeta [--help | --version]\n"
    "Archivio di note di una riga, a tutto schermo.\n"
    "Lavora sull'archivio della directory corrente (DESCRIVE.MRF);\n"
    "se non ne trova uno, propone di crearlo.\n";

void printLines(std::FILE* stream, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string text = morfeta::cp437ToUtf8Text(line) + "\n";
    std::fputs(text.c_str(), stream);
  }
  std::fflush(stream);
}

// Returns the status when the arguments mean the program must not start.
int answerArguments(int argc, char** argv) {
  if (argc <= 1) return -1;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("morfeta %s\n%s\nLicenza MIT <https://opensource.org/licenses/MIT>.\n",
                MORFETA_VERSION, MORFETA_COPYRIGHT);
    return 0;
  }
  std::fprintf(stderr, "morfeta: argomento non previsto: %s\n%s", argv[1], kUsage);
  return 2;
}

morfeta::ProgramEnd run() {
  morfeta::TerminalBackend terminal;
  morfeta::SystemClock clock;
  morfeta::Console console(terminal, clock);
  const auto sound = morfeta::makeSystemSound();
  morfeta::SpoolerPrinterSink printerSink;
  morfeta::PrinterPort printer(printerSink);
  morfeta::Session session(console, *sound, printer, ".");

  morfeta::ProgramEnd end = morfeta::ErrorTrap(session, morfeta::StartUp);
  sound->stop();
  terminal.leave();
  return end;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = answerArguments(argc, argv); status >= 0) return status;
  // The printer spooler is a pipe; a spooler that goes away must give a
  // printer failure, not kill the program.
  std::signal(SIGPIPE, SIG_IGN);

  try {
    const morfeta::ProgramEnd end = run();
    // Leaving the full-screen mode erases it, so what the user must still
    // read is written again to the terminal's ordinary output.
    printLines(stdout, end.goodbye);
    printLines(stderr, end.report);
    return end.status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "morfeta: %s\n", error.what());
    return morfeta::kFailureStatus;
  }
}
