// Archives that are damaged or made to trap the program: each ends it at
// once with a failure that names the file, never with a frozen screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/ArchiveFiles.h"
#include "support/ReportedFailure.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

namespace fs = std::filesystem;

const std::string kDescriptor = "PROVA\r\n 3 \r\n\r\nConfiguraPIC\r\n";
const std::string kNotRegular = ": non \u00E8 un file regolare";

struct HostileCase {
  const char* name;
  std::function<void(ScratchDirectory&)> make;
  int number;
  const char* text;
  std::string detail;
};

TEST(FaultHostileArchiveEndToEnd, EachEndsTheProgramAtOnceNamingTheFile) {
  const std::string threeNotes = storedRecord("UNO") + storedRecord("DUE") + storedRecord("TRE");
  const HostileCase cases[] = {
      {"record file missing under its count",
       [](ScratchDirectory& s) { s.writeFile("DESCRIVE.MRF", kDescriptor); }, 75,
       "Errore di accesso al percorso di ricerca del file", "PROVA.MRF: No such file or directory"},
      // Opening a FIFO waits for a writer, reading a terminal for a key:
      // both froze the program on the credits.
      {"descriptor that is a FIFO",
       [](ScratchDirectory& s) { ::mkfifo((s.path() / "DESCRIVE.MRF").c_str(), 0644); }, 75,
       "Errore di accesso al percorso di ricerca del file", "DESCRIVE.MRF" + kNotRegular},
      {"descriptor that links to the terminal",
       [](ScratchDirectory& s) { fs::create_symlink("/dev/tty", s.path() / "DESCRIVE.MRF"); }, 75,
       "Errore di accesso al percorso di ricerca del file", "DESCRIVE.MRF" + kNotRegular},
      {"record file that is a FIFO",
       [](ScratchDirectory& s) {
         s.writeFile("DESCRIVE.MRF", kDescriptor);
         ::mkfifo((s.path() / "PROVA.MRF").c_str(), 0644);
       },
       75, "Errore di accesso al percorso di ricerca del file", "PROVA.MRF" + kNotRegular},
      {"record file that is a directory",
       [](ScratchDirectory& s) {
         s.writeFile("DESCRIVE.MRF", kDescriptor);
         fs::create_directory(s.path() / "PROVA.MRF");
       },
       75, "Errore di accesso al percorso di ricerca del file", "PROVA.MRF" + kNotRegular},
      // A search "found" every missing note and an insertion wrote a file
      // of hundreds of gigabytes.
      {"count of a million millions beside an empty record file",
       [](ScratchDirectory& s) {
         s.writeFile("DESCRIVE.MRF", "PROVA\r\n 1000000000000 \r\n\r\nConfiguraPIC\r\n");
         s.writeFile("PROVA.MRF", "");
       },
       62, "Input oltre la fine del file",
       "PROVA.MRF: il descrittore conta 1000000000000 note, il file ne contiene 0"},
      {"count of four beside three notes",
       [&](ScratchDirectory& s) {
         s.writeFile("DESCRIVE.MRF", "PROVA\r\n 4 \r\n\r\nConfiguraPIC\r\n");
         s.writeFile("PROVA.MRF", threeNotes);
       },
       62, "Input oltre la fine del file",
       "PROVA.MRF: il descrittore conta 4 note, il file ne contiene 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    c.make(scratch);
    Tmux term(scratch.path());
    ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
    term.type("x");
    expectReport(term, c.number, c.text, c.detail);
  }
}

}  // namespace
}  // namespace morfeta::testing
