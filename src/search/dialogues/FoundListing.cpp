#include "search/dialogues/FoundListing.h"

#include "search/FoundEntry.h"

namespace morfeta {
namespace {

constexpr int kCountColumn = 25;

}  // namespace

void listFoundEntry(TextScreen& screen, std::string_view entry) {
  screen.setColours(kPlainText);
  screen.printText(entry.substr(0, kEntryNumberWidth));
  screen.setColours(kBrightText);
  screen.printText(entry.substr(kEntryNumberWidth));
  screen.setColours(kPlainText);
}

void printCountLine(TextScreen& screen, std::int64_t count) {
  screen.tab(kCountColumn);
  screen.printText("Records trovati n.");
  screen.printNumber(static_cast<double>(count));
  screen.lineEnd();
  screen.lineEnd();
}

}  // namespace morfeta
