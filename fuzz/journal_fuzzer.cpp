// Arbitrary bytes as a journal: the scan tells entries, a torn last line or
// damage without failing; every entry it accepts is written back as the
// very line it was read from; what is left of any line cut short is read
// without failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archive/JournalEntry.h"
#include "archive/JournalFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const morfeta::JournalScan scan = morfeta::scanJournal(bytes);
  if (scan.wholeEnd < 0 || static_cast<std::size_t>(scan.wholeEnd) > bytes.size()) std::abort();
  std::size_t at = 0;
  for (const morfeta::JournalEntry& entry : scan.entries) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) std::abort();
    if (morfeta::formatJournalEntry(entry) != bytes.substr(at, end + 1 - at)) std::abort();
    at = end + 1;
  }
  if (static_cast<std::size_t>(scan.wholeEnd) != at) std::abort();
  if (scan.torn) (void)morfeta::parseEntryPrefix(*scan.torn);
  (void)morfeta::parseEntryPrefix(bytes);
  return 0;
}
