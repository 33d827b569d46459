/*
 * Prints found entries, holding back those whose layout is predictable in a ring of kHeld slots,
 * so that entries which would scroll away are never drawn. add() fills the ring and drawNow()
 * empties it, oldest first.
 */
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

void FoundListing::add(std::int64_t position, std::string_view examined) {
  // An entry can wait only if it ends its own line and starts at column 1; once one is held, the
  // next starts there too.
  const bool layoutKnown = !examined.empty() && examined.back() == '\n' &&
                           TextScreen::onlyLineEndControls(examined) &&
                           (count_ > 0 || screen_.column() == 1);
  if (!layoutKnown) {
    // The held entries are older, so they go on the screen first.
    drawNow();
    listFoundEntry(screen_, foundEntry(position, examined));
    return;
  }
  if (count_ == kHeld) {
    first_ = (first_ + 1) % kHeld;  // scrolled away unseen
    --count_;
  }
  writeFoundEntry(position, examined, held_[(first_ + count_) % kHeld]);
  ++count_;
}

void FoundListing::drawNow() {
  for (; count_ > 0; --count_) {
    listFoundEntry(screen_, held_[first_]);
    first_ = (first_ + 1) % kHeld;
  }
}

void printCountLine(TextScreen& screen, std::int64_t count) {
  screen.tab(kCountColumn);
  screen.printText("Records trovati n.");
  screen.printNumber(static_cast<double>(count));
  screen.lineEnd();
  screen.lineEnd();
}

}  // namespace morfeta
