// Arbitrary bytes as DESCRIVE.MRF: the reader gives a descriptor or Failure
// 62, and a descriptor it gives is written back and read again unchanged
// whenever its name and path can be written without quotes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archive/ArchivePaths.h"
#include "archive/DescriptorFile.h"
#include "base/Failure.h"

namespace {

bool writableUnquoted(std::string_view field) {
  if (!field.empty() && (field.front() == ' ' || field.front() == '"' || field.back() == ' ')) {
    return false;
  }
  return field.find_first_of(",\r\n") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  morfeta::ArchiveDescriptor descriptor;
  try {
    descriptor = morfeta::parseDescriptor(bytes);
  } catch (const morfeta::Failure& failure) {
    if (failure.number() != morfeta::failures::kInputPastEnd) std::abort();
    return 0;
  }
  if (descriptor.noteCount < 0 || descriptor.configurationMarker.size() != 12) std::abort();
  (void)morfeta::hostRecordFile("/archive", descriptor.path, descriptor.name);
  if (writableUnquoted(descriptor.name) && writableUnquoted(descriptor.path)) {
    const auto again = morfeta::parseDescriptor(morfeta::formatDescriptor(descriptor));
    if (!(again == descriptor)) std::abort();
  }
  return 0;
}
