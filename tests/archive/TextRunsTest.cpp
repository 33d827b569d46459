#include <gtest/gtest.h>

#include <string>

#include "archive/NoteRecords.h"
#include "base/Blanks.h"
#include "base/ControlCodes.h"

namespace morfeta {
namespace {

TEST(TrailingBlanks, OnlyTheBlanksAtTheEndGoWhereverTheLastOtherByteStands) {
  // Every length around the sixteen bytes looked at together, the last
  // other byte at every place, and bytes that are near a blank or are
  // controls: only code 32 is a blank.
  for (const char last : {'A', '\t', '\0', '!', '\x1F', '\xA0', '\xFF'}) {
    for (std::size_t length = 0; length <= 80; ++length) {
      for (std::size_t kept = 0; kept <= length; ++kept) {
        std::string text(length, ' ');
        for (std::size_t k = 0; k + 1 < kept; k += 3) text[k] = 'x';
        if (kept > 0) text[kept - 1] = last;
        ASSERT_EQ(lengthWithoutTrailingBlanks(text), kept)
            << "length " << length << ", kept " << kept << ", last " << int(last);
      }
    }
  }
}

TEST(PrintableAscii, ThePrefixEndsAtTheFirstByteThatIsNotPrintableWhereverItStands) {
  // Every length around the sixteen bytes looked at together, with the
  // first other byte at every place (or none), among bytes at the edges of
  // the printable range.
  for (const char other : {'\x1F', '\x7F', '\x80', '\xFF', '\0', '\r'}) {
    for (std::size_t length = 0; length <= 80; ++length) {
      for (std::size_t first = 0; first <= length; ++first) {
        std::string text(length, ' ');
        for (std::size_t k = 0; k < length; ++k)
          text[k] = k % 2 == 0 ? '~' : static_cast<char>(' ' + k % 90);
        for (std::size_t k = first; k < length; k += 5) text[k] = other;
        ASSERT_EQ(printableAsciiPrefix(text), first)
            << "length " << length << ", first " << first << ", other " << int(other);
      }
    }
  }
}

TEST(ControlCodes, AreCountedWhateverTheBytesAndTheLengthOfTheText) {
  // Every byte value, at places that move across the sixteen looked at
  // together, in texts long enough that the counts kept for each place
  // would pass 255 if they were not added up in time.
  for (const std::size_t length : {0u, 15u, 16u, 17u, 74u, 4080u, 4096u, 9000u}) {
    for (int code = 0; code < 256; code += 3) {
      std::string text(length, 'A');
      std::size_t expected = 0;
      for (std::size_t k = code % 7; k < length;
           k += 1 + (k + static_cast<std::size_t>(code)) % 5) {
        text[k] = static_cast<char>(code);
      }
      for (const char c : text) expected += isControlCode(c) ? 1 : 0;
      ASSERT_EQ(controlCodeCount(text), expected) << "length " << length << ", code " << code;
      const std::string whole(length, static_cast<char>(code));
      ASSERT_EQ(controlCodeCount(whole), isControlCode(static_cast<char>(code)) ? length : 0)
          << "length " << length << ", every byte " << code;
    }
  }
}

TEST(NoteLinePieces, TrimTheBlanksOfTheLastPieceOnly) {
  std::string one = "UNA NOTA";
  one.resize(kNoteWidth, ' ');
  one += "\r\n";
  EXPECT_EQ(noteLinePieces(one).first, "UNA NOTA");
  EXPECT_TRUE(noteLinePieces(one).second.empty());

  // A continued note: the first record's text up to the mark, blanks
  // within it kept, then the second record's text.
  std::string first = "PRIMA PARTE";
  first.resize(kNoteWidth - 1, ' ');
  std::string second = "SECONDA";
  second.resize(kNoteWidth, ' ');
  const std::string joined = first + "@\r\n" + second + "\r\n";
  EXPECT_EQ(noteLinePieces(joined).first, first);
  EXPECT_EQ(noteLinePieces(joined).second, "SECONDA");

  std::string blank(kNoteWidth, ' ');
  blank += "\r\n";
  EXPECT_TRUE(noteLinePieces(blank).first.empty());
}

}  // namespace
}  // namespace morfeta
