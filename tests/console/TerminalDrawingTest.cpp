/*
 * Checks how text-mode attributes turn into terminal colours and how code page 437 bytes turn into
 * glyphs. An attribute goes through cellStyle to a pair number and flags, and the number is then
 * looked up among the pairs that colourPairs lists for the same depth. From curses only the colour
 * constants are used, so no screen is opened.
 */
#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <map>
#include <set>
#include <string>

#include "base/Cp437.h"
#include "console/TerminalPalette.h"

namespace morfeta {
namespace {

// The flags count in the comparison: at eight colours light red is COLOR_RED with bold set, so the
// colours alone would not tell it from red.
struct Drawn {
  short foreground;
  short background;
  bool bold;
  bool reverse;
  bool operator==(const Drawn&) const = default;
};

// What the terminal shows for `attribute`: the style's pair looked up in
// the pairs the backend defines (pair 0 is the library's white on black).
Drawn drawn(ColourDepth depth, int attribute) {
  std::map<short, ColourPair> pairs;
  for (const ColourPair& pair : colourPairs(depth)) pairs[pair.number] = pair;
  CellStyle style = cellStyle(depth, static_cast<std::uint8_t>(attribute));
  ColourPair pair{0, COLOR_WHITE, COLOR_BLACK};
  // A style that names a pair missing from the list makes at throw and the test fail, where
  // operator[] would quietly insert an empty pair.
  if (style.pair != 0) pair = pairs.at(style.pair);
  return {pair.foreground, pair.background, style.bold, style.reverse};
}

// Packs a foreground of 0 to 15 into the low four bits and a background of 0 to 7 above them:
// attr(15, 7) is 127. Bit 7 stays clear; the case that needs it adds 0x80 itself.
int attr(int foreground, int background) { return foreground + 16 * background; }

TEST(TerminalDrawing, ScreenColoursKeepTheirMeaningAtEveryDepth) {
  struct Case {
    ColourDepth depth;
    int attribute;
    Drawn expected;
  };
  // Attributes number blue as 1 and red as 4, while curses has them the other way round. So
  // attr(1, 4) must be translated to COLOR_BLUE on COLOR_RED; the bare numbers would swap the two.
  const Case cases[] = {
      // 256 colours: fixed shades of the text-mode palette.
      {ColourDepth::kFull, attr(1, 0), {19, 16, false, false}},     // blue on black
      {ColourDepth::kFull, attr(4, 0), {124, 16, false, false}},    // red
      {ColourDepth::kFull, attr(6, 0), {130, 16, false, false}},    // brown
      {ColourDepth::kFull, attr(15, 7), {231, 248, false, false}},  // the main screen
      {ColourDepth::kFull, attr(0, 7), {16, 248, false, false}},    // the menu bar
      {ColourDepth::kFull, attr(7, 4), {248, 124, false, false}},   // a menu entry
      {ColourDepth::kFull, attr(8, 0), {240, 16, false, false}},
      {ColourDepth::kFull, attr(14, 1), {227, 19, false, false}},
      // 16 colours: the terminal's own, renumbered.
      {ColourDepth::kSixteen, attr(1, 4), {COLOR_BLUE, COLOR_RED, false, false}},
      {ColourDepth::kSixteen, attr(9, 0), {8 + COLOR_BLUE, COLOR_BLACK, false, false}},
      {ColourDepth::kSixteen, attr(12, 3), {8 + COLOR_RED, COLOR_CYAN, false, false}},
      {ColourDepth::kSixteen, attr(6, 0), {COLOR_YELLOW, COLOR_BLACK, false, false}},
      // 8 colours: bright foregrounds are bold.
      {ColourDepth::kEight, attr(1, 0), {COLOR_BLUE, COLOR_BLACK, false, false}},
      {ColourDepth::kEight, attr(12, 0), {COLOR_RED, COLOR_BLACK, true, false}},
      {ColourDepth::kEight, attr(14, 0), {COLOR_YELLOW, COLOR_BLACK, true, false}},
      {ColourDepth::kEight, attr(15, 7), {COLOR_WHITE, COLOR_WHITE, true, false}},
      {ColourDepth::kEight, attr(7, 0), {COLOR_WHITE, COLOR_BLACK, false, false}},
      {ColourDepth::kEight, attr(0, 0), {COLOR_BLACK, COLOR_BLACK, false, false}},
      {ColourDepth::kEight, attr(2, 5), {COLOR_GREEN, COLOR_MAGENTA, false, false}},
      // The top bit of an attribute leaves the background alone.
      {ColourDepth::kEight, 0x80 | attr(3, 6), {COLOR_CYAN, COLOR_YELLOW, false, false}},
      // No colour: the lighter side shows as reverse video.
      {ColourDepth::kNone, attr(0, 7), {COLOR_WHITE, COLOR_BLACK, false, true}},
      {ColourDepth::kNone, attr(7, 4), {COLOR_WHITE, COLOR_BLACK, false, false}},
      {ColourDepth::kNone, attr(15, 7), {COLOR_WHITE, COLOR_BLACK, true, false}},
  };
  for (const Case& c : cases) {
    Drawn got = drawn(c.depth, c.attribute);
    EXPECT_EQ(got, c.expected) << "depth " << static_cast<int>(c.depth) << " attribute "
                               << c.attribute << ": got " << got.foreground << " on "
                               << got.background;
  }
}

TEST(TerminalDrawing, EveryCombinationHasAPairOfItsOwnWithinTheLibraryLimits) {
  struct Depth {
    ColourDepth depth;
    int pairLimit;
    std::size_t pairCount;  // every combination, less the library's own pair 0
  };
  // At eight colours brightness is shown by bold, so 8 foregrounds on 8 backgrounds make 64 pairs,
  // of which pair 0 need not be defined. The other depths need 16 by 8, which is 128.
  for (Depth d : {Depth{ColourDepth::kEight, 64, 63}, Depth{ColourDepth::kSixteen, 256, 128},
                  Depth{ColourDepth::kFull, 256, 128}}) {
    // Being a set, it comes out short if two pairs share a number.
    std::set<short> numbers;
    for (const ColourPair& pair : colourPairs(d.depth)) {
      EXPECT_GT(pair.number, 0);
      EXPECT_LT(pair.number, d.pairLimit);
      numbers.insert(pair.number);
    }
    EXPECT_EQ(numbers.size(), d.pairCount);
    std::set<std::pair<int, int>> shown;
    // Covers the 16 foregrounds on the 8 backgrounds, with the top bit left clear.
    for (int attribute = 0; attribute < 128; ++attribute) {
      Drawn got = drawn(d.depth, attribute);
      // Doubling the foreground frees the low bit for bold, so colour 1 counts as 2 when plain and
      // as 3 when bold.
      shown.insert({got.foreground * 2 + got.bold, got.background});
    }
    EXPECT_EQ(shown.size(), 128u) << static_cast<int>(d.depth);
  }
}

TEST(TerminalDrawing, TheDepthFollowsWhatTheTerminalOffers) {
  // The last argument, the number of pairs, limits the choice too: 256 colours with 64 pairs fall
  // back to eight colours, and 32 pairs are too few even for those.
  EXPECT_EQ(chooseColourDepth(true, 256, 65536), ColourDepth::kFull);
  EXPECT_EQ(chooseColourDepth(true, 16, 256), ColourDepth::kSixteen);
  EXPECT_EQ(chooseColourDepth(true, 8, 64), ColourDepth::kEight);
  EXPECT_EQ(chooseColourDepth(true, 256, 64), ColourDepth::kEight);
  EXPECT_EQ(chooseColourDepth(true, 8, 32), ColourDepth::kNone);
  EXPECT_EQ(chooseColourDepth(false, 0, 0), ColourDepth::kNone);
}

TEST(TerminalDrawing, EveryCodeIsDrawnAsAPrintableGlyph) {
  // A stored escape or other control byte must never reach the terminal,
  // and every glyph takes one column, or the rows would shift.
  const std::string previousLocale = std::setlocale(LC_CTYPE, nullptr);
  // wcwidth judges by the current LC_CTYPE locale, so the box glyphs need a UTF-8 one. The old
  // name was copied into a string because a later setlocale may overwrite the buffer it came from.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
    // Also rules out -1, the answer for unprintable characters, and 2, the answer for wide ones.
    EXPECT_EQ(::wcwidth(static_cast<wchar_t>(glyph)), 1) << code;
    EXPECT_GE(glyph, U' ') << code;
    EXPECT_NE(glyph, U'\x7F') << code;
    // This range holds the C1 control characters, which some terminals obey: 0x9B can act like ESC
    // [.
    EXPECT_FALSE(glyph >= 0x80 && glyph < 0xA0) << code;
  }
  // The locale belongs to the whole process, so later tests would inherit the change.
  std::setlocale(LC_CTYPE, previousLocale.c_str());
  const std::pair<int, char32_t> glyphs[] = {
      {0, U' '},        {16, U'\u25BA'},  {17, U'\u25C4'},  {22, U'\u25AC'},  {27, U'\u2190'},
      {133, U'\u00E0'}, {196, U'\u2500'}, {201, U'\u2554'}, {205, U'\u2550'}, {220, U'\u2584'},
  };
  // The loop above accepts any glyph one column wide; these samples fix the mapping itself,
  // including control codes that show as symbols, such as 16 and 27.
  for (auto [code, glyph] : glyphs) {
    EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(code)), glyph) << code;
  }
}

}  // namespace
}  // namespace morfeta
