#include "search/FoundEntry.h"

#include "base/NumberText.h"

namespace morfeta {

std::string foundEntry(std::int64_t position, std::string_view examined) {
  std::string entry = fourDigitNumber(position);
  entry.reserve(kEntryNumberWidth + examined.size());
  entry += ' ';
  entry += examined;
  return entry;
}

}  // namespace morfeta
