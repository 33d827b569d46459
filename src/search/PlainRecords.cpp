#include "search/PlainRecords.h"

#include <cstdint>
#include <cstring>

#include "archive/ArchiveDescriptor.h"
#include "base/ControlCodes.h"

namespace morfeta {

namespace plain_records {

static_assert(kRecordBytes == static_cast<std::size_t>(kRecordLength));

bool portable(const char* records, std::size_t size) {
  if (size % kRecordBytes != 0) return false;
  // Two control codes a record, when they are its CR LF; both bytes of each
  // line end are compared at once, with no branch for each record.
  if (controlCodeCount(std::string_view(records, size)) != 2 * (size / kRecordBytes)) return false;
  std::uint16_t lineEnd = 0;
  std::memcpy(&lineEnd, "\r\n", 2);
  bool endsOfLines = true;
  for (std::size_t end = kRecordBytes; end <= size; end += kRecordBytes) {
    std::uint16_t last = 0;
    std::memcpy(&last, records + end - 2, 2);
    endsOfLines &= last == lineEnd;
  }
  return endsOfLines;
}

bool plainFrom(const char* records, std::size_t from, std::size_t size) {
  for (std::size_t at = from; at < size; ++at) {
    const std::size_t place = at % kRecordBytes;
    const char wanted = place == kRecordBytes - 2 ? '\r' : '\n';
    if (place >= kRecordBytes - 2 ? records[at] != wanted : isControlCode(records[at])) {
      return false;
    }
  }
  return true;
}

#if defined(__x86_64__)
bool avx2Available() { return __builtin_cpu_supports("avx2"); }
#endif

}  // namespace plain_records

bool recordsArePlain(std::string_view records) {
#if defined(__x86_64__)
  static const bool avx2 = plain_records::avx2Available();
  if (avx2) return plain_records::avx2(records.data(), records.size());
#endif
  return plain_records::portable(records.data(), records.size());
}

}  // namespace morfeta
