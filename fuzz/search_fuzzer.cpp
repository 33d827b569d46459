// An expression and a small record file of arbitrary bytes: the search over
// the archive and the search within its result run to their end, find only
// notes that exist, in ascending order, and never find more than they
// examine. The first byte says after how many notes the scan is stopped
// (0: never).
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
#include "search/FoundEntry.h"
#include "search/QueryMatcher.h"
#include "search/QueryParser.h"
#include "search/RecordScan.h"
#include "search/ResultSet.h"

namespace {

constexpr std::size_t kMostRecords = 16;

// The directory of the record file, made at the first input and removed
// when the run ends.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morfeta-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& recordFileName() {
  static const ScratchDirectory directory;
  static const std::filesystem::path file = directory.path() / "FUZZ.MRF";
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

  const auto noteCount = static_cast<std::int64_t>((records.size() + morfeta::kRecordLength - 1) /
                                                   morfeta::kRecordLength);
  const morfeta::RecordFile file = morfeta::RecordFile::open(recordFileName());
  morfeta::ResultSet results;
  // Stops as Esc would, after `escapeAfter` notes examined.
  struct EntrySink : morfeta::ScanSinkBase {
    morfeta::ResultSet& results;
    int escapeAfter;
    int examined = 0;
    bool stopRequested() { return ++examined == escapeAfter; }
    void found(std::int64_t position, std::string_view text) {
      results.appendEntry(morfeta::foundEntry(position, text));
    }
  };
  EntrySink sink{{}, results, escapeAfter};

  results.resetRunningCount();
  {
    morfeta::QueryMatcher matcher(morfeta::parseQuery(expression));
    morfeta::scanRecords(file, noteCount, matcher, sink);
  }
  results.publish();
  const std::int64_t found = results.browsingCount();
  check(found >= 0 && found <= noteCount);
  int previous = 0;
  for (std::int64_t i = 1; i <= found; ++i) {
    const std::string& entry = results.entryAt(i);
    check(entry.size() == 5 + morfeta::kRecordLength ||
          entry.size() == 5 + 2 * morfeta::kRecordLength);
    const int number = std::stoi(entry.substr(0, 4));
    check(number > previous && number <= noteCount);
    previous = number;
  }

  results.resetRunningCount();
  sink.examined = 0;
  {
    morfeta::QueryMatcher matcher(morfeta::parseQuery("#" + expression));
    morfeta::scanPreviousResult(results, matcher, sink);
  }
  results.publish();
  check(results.browsingCount() <= found);
  return 0;
}
