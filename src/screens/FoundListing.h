#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/ConsoleBackend.h"
#include "console/TextScreen.h"
#include "search/ScannedBlock.h"

namespace morfeta {

// Lists a found entry: the number and its blank in 7 on 0, the examined
// text in 15 on 0 with its own line ends; leaves the colours at 7 on 0.
void listFoundEntry(TextScreen& screen, std::string_view entry);

// "Records trovati n." with the count from column 25, then one empty line.
void printCountLine(TextScreen& screen, std::int64_t count);

// The listing of a search, which can find notes far faster than a screen
// can be shown. It holds back the last entries and draws them only when the
// screen is about to be shown (drawNow); an entry followed by at least as
// many held entries as the scrolling area has rows would be scrolled away
// before anyone saw it, so it is never drawn. Every entry ends with a line end and
// starts at column 1, so the screen shown is the one that listing every
// entry would give. An entry with other control codes is drawn at once.
class FoundListing final : public HeldDrawing {
 public:
  explicit FoundListing(TextScreen& screen) : screen_(screen) {}

  // The entry of the note found at `position` with its examined text.
  void add(std::int64_t position, std::string_view examined);
  // The same for a note of the block of records being scanned, whose text
  // is looked at only if it is drawn or outlives the block.
  void addNote(std::int64_t position, std::string_view examined);
  // Found notes of the block being scanned, in one step: of a run of plain
  // records only the last ones can still be on the screen, so only they
  // are held.
  void addNotes(const ScannedBlock& block, std::span<const ScannedBlock::Hit> hits);
  // The scan's block of records starts: whether its records all end with
  // CR LF and hold no other control code; and ends, taking its texts away.
  void blockStarts(bool plainRecords) { plainBlock_ = plainRecords; }
  void blockEnds();
  void drawNow() override;

 private:
  // At least one entry per row of the scrolling area; a power of two, so
  // that the ring's places cost no division.
  static constexpr std::size_t kHeld = 32;
  static_assert(kHeld >= TextScreen::kScrollRows && (kHeld & (kHeld - 1)) == 0);
  static std::size_t place(std::size_t at) { return at & (kHeld - 1); }

  struct Held {
    std::int64_t position = 0;
    std::string_view examined;  // in the block being scanned; empty once copied
    std::string entry;          // once copied, the whole entry
  };

  bool startsAtColumnOne() const { return count_ > 0 || screen_.column() == 1; }
  void drawAtOnce(std::int64_t position, std::string_view examined);
  Held& push();

  TextScreen& screen_;
  std::array<Held, kHeld> held_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  bool plainBlock_ = false;
};

}  // namespace morfeta
