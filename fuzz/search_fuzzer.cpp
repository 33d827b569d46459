// An expression and a small record file of arbitrary bytes: the search over
// the archive and the search within its result run to their count line, list
// only notes that exist, in ascending order, and never find more than they
// examine. The first byte says after how many polls Esc is pressed (0: never).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "archive/ArchiveDescriptor.h"
#include "archive/RecordFile.h"
#include "console/Clock.h"
#include "console/Console.h"
#include "console/HeadlessBackend.h"
#include "console/PrinterPort.h"
#include "console/Sound.h"
#include "search/MatchingEngine.h"
#include "search/QueryParser.h"
#include "shell/Session.h"

namespace {

constexpr std::size_t kMostRecords = 16;

const std::filesystem::path& recordFileName() {
  static const std::filesystem::path file = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "morfeta-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern) / "FUZZ.MRF";
  }();
  return file;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int escapeAfter = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t lineEnd = rest.find('\n');
  std::string expression(rest.substr(0, std::min<std::size_t>(lineEnd, morfeta::kNoteWidth)));
  const std::string_view records =
      lineEnd == std::string_view::npos
          ? std::string_view()
          : rest.substr(lineEnd + 1, kMostRecords * morfeta::kRecordLength);
  {
    std::ofstream out(recordFileName(), std::ios::binary | std::ios::trunc);
    out.write(records.data(), static_cast<std::streamsize>(records.size()));
  }

  morfeta::HeadlessBackend keys;
  if (escapeAfter > 0) keys.idle(escapeAfter).escape();
  keys.idleUntilWait();
  morfeta::FakeClock clock;
  morfeta::Console console{keys, clock};
  morfeta::SilentSound sound;
  morfeta::MemoryPrinterSink printerSink;
  morfeta::PrinterPort printer{printerSink};
  morfeta::Session session{console, sound, printer, recordFileName().parent_path()};
  const auto noteCount = static_cast<std::int64_t>((records.size() + morfeta::kRecordLength - 1) /
                                                   morfeta::kRecordLength);
  session.descriptor = {"FUZZ", noteCount, "", "ConfiguraPIC"};
  session.records = morfeta::RecordFile::open(recordFileName());

  session.results.resetRunningCount();
  morfeta::runSearch(session, morfeta::parseQuery(expression));
  const std::int64_t found = session.results.browsingCount();
  check(found >= 0 && found <= noteCount);
  int previous = 0;
  for (std::int64_t i = 1; i <= found; ++i) {
    const std::string& entry = session.results.entryAt(i);
    check(entry.size() == 5 + morfeta::kRecordLength ||
          entry.size() == 5 + 2 * morfeta::kRecordLength);
    const int number = std::stoi(entry.substr(0, 4));
    check(number > previous && number <= noteCount);
    previous = number;
  }

  session.results.resetRunningCount();
  morfeta::runSearch(session, morfeta::parseQuery("#" + expression));
  check(session.results.browsingCount() <= found);
  return 0;
}
