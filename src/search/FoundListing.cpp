/*
 * Builds the entry of a found note and prints entries and the closing count line, splitting an
 * entry by the fixed width of its number.
 */
#include "search/FoundListing.h"

#include "console/NumberText.h"

namespace morfeta {
namespace {

constexpr std::size_t kNumberWithBlank = 5;
constexpr int kCountColumn = 25;

}  // namespace

std::string foundEntry(std::int64_t position, std::string_view examined) {
  std::string entry = fourDigitNumber(position);
  entry.reserve(kNumberWithBlank + examined.size());
  entry += ' ';
  entry += examined;
  return entry;
}

// The entry must hold at least the five characters of number and blank, as `substr` throws past
// the end. Leaves colours 7 on 0 set.
void listFoundEntry(TextScreen& screen, std::string_view entry) {
  screen.setColours(7, 0);
  screen.printText(entry.substr(0, kNumberWithBlank));
  screen.setColours(15, 0);
  screen.printText(entry.substr(kNumberWithBlank));
  screen.setColours(7, 0);
}

void printCountLine(TextScreen& screen, std::int64_t count) {
  screen.tab(kCountColumn);
  screen.printText("Records trovati n.");
  screen.printNumber(static_cast<double>(count));
  screen.lineEnd();
  screen.lineEnd();
}

}  // namespace morfeta
