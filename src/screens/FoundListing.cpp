/*
 * Keeps the newest found entries in a ring and writes them to the screen on demand, oldest first.
 * Notes of a plain block are held as views into that block, which blockEnds must turn into owned
 * text before the block goes away. An entry whose layout is not known in advance flushes the ring
 * and is drawn directly, so the order of the listing is kept.
 */
#include "screens/FoundListing.h"

#include "base/ControlCodes.h"
#include "search/FoundEntry.h"

namespace morfeta {
namespace {

constexpr int kCountColumn = 25;

}  // namespace

// The entry must be at least kEntryNumberWidth bytes long, since the second substr throws
// std::out_of_range beyond the end.
void listFoundEntry(TextScreen& screen, std::string_view entry) {
  screen.setColours(kPlainText);
  screen.printText(entry.substr(0, kEntryNumberWidth));
  screen.setColours(kBrightText);
  screen.printText(entry.substr(kEntryNumberWidth));
  screen.setColours(kPlainText);
}

void FoundListing::drawAtOnce(std::int64_t position, std::string_view examined) {
  drawNow();
  listFoundEntry(screen_, foundEntry(position, examined));
}

// Returns the slot for the newest entry, old contents included, so callers must set examined
// themselves. With first_ 5 and 32 held, first_ becomes 6 and place(6 + 31) is 5, the slot just
// given up.
FoundListing::Held& FoundListing::push() {
  if (count_ == kHeld) {
    first_ = place(first_ + 1);  // scrolled away unseen
    --count_;
  }
  ++count_;
  return held_[place(first_ + count_ - 1)];
}

void FoundListing::add(std::int64_t position, std::string_view examined) {
  const bool layoutKnown = !examined.empty() && examined.back() == '\n' &&
                           onlyLineEndControls(examined) && startsAtColumnOne();
  if (!layoutKnown) return drawAtOnce(position, examined);
  Held& held = push();
  // Clears a view left from the slot's earlier use, which blockEnds would otherwise write over
  // this entry.
  held.examined = {};
  writeFoundEntry(position, examined, held.entry);
}

void FoundListing::addNote(std::int64_t position, std::string_view examined) {
  if (!plainBlock_ || !startsAtColumnOne()) return drawAtOnce(position, examined);
  Held& held = push();
  held.position = position;
  held.examined = examined;
}

void FoundListing::addNotes(const ScannedBlock& block, std::span<const ScannedBlock::Hit> hits) {
  std::size_t from = 0;
  // After its first note a run of plain records starts at column one, and
  // each note held pushes the oldest out once kHeld are held.
  if (plainBlock_ && !hits.empty()) {
    addNote(hits.front().position, block.text(hits.front()));
    // For 40 hits from is 8, so hits 8 to 39 fill the ring; for 10 it is 1, as the first is
    // already added.
    from = std::max<std::size_t>(1, hits.size() > kHeld ? hits.size() - kHeld : 0);
  }
  for (std::size_t k = from; k < hits.size(); ++k) addNote(hits[k].position, block.text(hits[k]));
}

void FoundListing::blockEnds() {
  for (std::size_t k = 0; k < count_; ++k) {
    Held& held = held_[place(first_ + k)];
    if (held.examined.empty()) continue;
    writeFoundEntry(held.position, held.examined, held.entry);
    held.examined = {};
  }
}

void FoundListing::drawNow() {
  // The loop below draws from entry, which is filled for block notes only by this call.
  blockEnds();
  for (; count_ > 0; --count_) {
    listFoundEntry(screen_, held_[first_].entry);
    first_ = place(first_ + 1);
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
