/*
 * Builds a found note's entry in place: the string gets its exact length first, then number, blank
 * and text are written at fixed offsets.
 */
#include "search/FoundEntry.h"

#include "base/NumberText.h"

namespace morfeta {

void writeFoundEntry(std::int64_t position, std::string_view examined, std::string& entry) {
  entry.resize(kEntryNumberWidth + examined.size());
  writeFourDigitNumber(position, entry.data());
  entry[kEntryNumberWidth - 1] = ' ';
  examined.copy(entry.data() + kEntryNumberWidth, examined.size());
}

std::string foundEntry(std::int64_t position, std::string_view examined) {
  std::string entry;
  writeFoundEntry(position, examined, entry);
  return entry;
}

}  // namespace morfeta
