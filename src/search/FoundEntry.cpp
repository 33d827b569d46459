#include "search/FoundEntry.h"

#include "base/NumberText.h"

namespace morfeta {

std::string entryNumber(std::int64_t position) { return fourDigitNumber(position) + ' '; }

std::string foundEntry(std::int64_t position, std::string_view examined) {
  std::string entry = entryNumber(position);
  entry += examined;
  return entry;
}

}  // namespace morfeta
