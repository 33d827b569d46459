/*
 * Turns printed bytes into cell changes at a cursor. printText first lets beforeItem move an item
 * that does not fit to a new line, then copies runs of ordinary characters straight into the cells
 * and hands control codes to writeCharacter. Every line end, typed or forced by a full row, goes
 * through lineEnd, which scrolls at the bottom. Cells are reached through index(), because
 * scrolling turns the ring of rows instead of moving them.
 */
#include "console/TextScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace morfeta {

TextScreen::TextScreen() { clear(); }

// The masks keep an attribute within 15 + 16 * 7 = 127, so its top bit is never set.
void TextScreen::setColours(int foreground, int background) {
  foreground_ = foreground & 15;
  background_ = background & 7;
}

void TextScreen::clear() {
  const Cell blank{' ', currentAttribute()};
  cells_.fill(blank);
  top_ = 0;
  row_ = 1;
  column_ = 1;
  ++revision_;
}

void TextScreen::locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
}

void TextScreen::scrollUp() {
  // The slot of the old row 1 becomes row 24: with top_ going from 0 to 1, row 24 maps to (1 + 23)
  // % 24 = 0. It still holds the old text until the copy below.
  top_ = (top_ + 1) % kScrollRows;
  // A long listing scrolls twice a note: the blank row is copied whole
  // rather than built cell by cell each time.
  if (blankRow_[0].attribute != currentAttribute() || blankRow_[0].character != ' ') {
    blankRow_.fill(Cell{' ', currentAttribute()});
  }
  std::copy(blankRow_.begin(), blankRow_.end(), cells_.begin() + index(kScrollRows, 1));
  ++revision_;
}

// Compares by logical row, since two equal pictures may have different top_ values. Cursor,
// current colours and revision do not count.
bool TextScreen::operator==(const TextScreen& other) const {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!(cell(row, column) == other.cell(row, column))) return false;
    }
  }
  return true;
}

void TextScreen::lineEnd() {
  // This holds for row 25 too: a line end there scrolls rows 1 to 24 and leaves the cursor in row
  // 24.
  if (row_ >= kScrollRows) {
    scrollUp();
    row_ = kScrollRows;
  } else {
    ++row_;
  }
  column_ = 1;
}

void TextScreen::put(std::uint8_t character) {
  if (column_ > kColumns) lineEnd();
  cells_[index(row_, column_)] = Cell{character, currentAttribute()};
  ++column_;
  ++revision_;
}

void TextScreen::writeCharacter(std::uint8_t character) {
  switch (character) {
    case 7:  // bell: no visible effect
      return;
    case 9:  // tab: to the next multiple of eight columns
      // Writes at least one blank: from column 1 it fills eight cells and stops at 9, from column
      // 8 it fills one.
      do {
        put(' ');
      } while ((column_ - 1) % 8 != 0 && column_ <= kColumns);
      return;
    case 10:
    case 13:
      lineEnd();
      return;
    case 11:
      row_ = 1;
      column_ = 1;
      return;
    case 12:
      clear();
      return;
    case 28:
      // Cursor moves stop at the edges; they neither wrap nor scroll, and leave the cells alone.
      if (column_ < kColumns) ++column_;
      return;
    case 29:
      if (column_ > 1) --column_;
      return;
    case 30:
      if (row_ > 1) --row_;
      return;
    case 31:
      if (row_ < kScrollRows) ++row_;
      return;
    default:
      put(character);
  }
}

void TextScreen::beforeItem(std::size_t length) {
  const int left = kColumns - column_ + 1;
  // At column 78 three cells are left, so three characters stay and four start a new line. From
  // column 1 a longer item stays and wraps where the row ends.
  if (column_ != 1 && length > static_cast<std::size_t>(std::max(left, 0))) lineEnd();
}

namespace {

// Codes below 32 that are not listed here, such as 16, are written to the screen as characters.
constexpr std::array<bool, 256> kControls = [] {
  std::array<bool, 256> controls{};
  for (int c : {7, 9, 10, 11, 12, 13, 28, 29, 30, 31}) controls[static_cast<std::size_t>(c)] = true;
  return controls;
}();

constexpr bool isControl(std::uint8_t c) { return kControls[c]; }

// The vector stores below write character and attribute as alternating bytes, so a cell may have
// no padding.
static_assert(sizeof(Cell) == 2, "a cell is its character and its attribute");

// Writes the characters of `text` up to `limit` or the first control code
// into `cells`; gives how many it wrote. A long listing spends most of its
// time here, so sixteen characters go at a time where none can be a control
// (every control code is below 32).
std::size_t writeOrdinaryRun(Cell* cells, const std::uint8_t* text, std::size_t limit,
                             std::uint8_t attribute) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
  const __m128i blank = _mm_set1_epi8(' ');
  for (; i + 16 <= limit; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    // The unsigned maximum with 32 leaves a byte unchanged only if it is 32 or more, so codes from
    // 128 up pass as well.
    const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(chunk, blank), chunk);
    // One low byte sends the block to the loop below, which knows the real controls.
    if (_mm_movemask_epi8(printable) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), _mm_unpacklo_epi8(chunk, attributes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i + 8),
                     _mm_unpackhi_epi8(chunk, attributes));
  }
#endif
  for (; i < limit && !isControl(text[i]); ++i) cells[i] = Cell{text[i], attribute};
  return i;
}

}  // namespace

void TextScreen::printText(std::string_view text) {
  beforeItem(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t at = 0;
  while (at < text.size()) {
    if (isControl(bytes[at])) {
      writeCharacter(bytes[at++]);
      continue;
    }
    // A run of ordinary characters goes into its row in one go.
    if (column_ > kColumns) lineEnd();
    // At least 1 here, and the first byte is no control, so each pass moves on.
    const std::size_t limit =
        std::min(static_cast<std::size_t>(kColumns - column_ + 1), text.size() - at);
    const std::size_t run =
        writeOrdinaryRun(&cells_[index(row_, column_)], bytes + at, limit, currentAttribute());
    column_ += static_cast<int>(run);
    revision_ += run;
    at += run;
  }
}

std::string TextScreen::formatNumber(double value) {
  std::string digits;
  // Whole numbers below 1e15 print in full; others get seven significant digits, so 0.25 becomes "
  // .25 ".
  if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value)) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(value));
    digits = buffer;
  } else {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.7G", std::fabs(value));
    digits = buffer;
    // A fraction below one has no zero in front of its point: ".5".
    if (digits.starts_with("0.")) digits.erase(0, 1);
  }
  return (value < 0 ? "-" : " ") + digits + " ";
}

void TextScreen::printNumber(double value) { printText(formatNumber(value)); }

void TextScreen::nextZone() {
  const int zone = (std::min(column_, kColumns) - 1) / kZoneWidth;
  const int nextStart = (zone + 1) * kZoneWidth + 1;
  // Only whole zones count: from column 20 the next starts at 29, but from 57 it would run from 71
  // to 84, so the line ends instead.
  if (nextStart + kZoneWidth - 1 > kColumns) {
    lineEnd();
    return;
  }
  while (column_ < nextStart) put(' ');
}

void TextScreen::tab(int column) {
  column = std::clamp(column, 1, kColumns);
  if (column_ >= column) lineEnd();
  while (column_ < column) put(' ');
}

void TextScreen::spaces(int count) {
  for (int i = 0; i < count; ++i) put(' ');
}

std::string TextScreen::rowText(int row) const {
  std::string text(kColumns, ' ');
  for (int column = 1; column <= kColumns; ++column) {
    text[column - 1] = static_cast<char>(cell(row, column).character);
  }
  return text;
}

}  // namespace morfeta
