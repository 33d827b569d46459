/*
 * Splits a note into record texts and joins them back, with the continuation mark at the end of
 * the first record as the link between the two.
 */
#include "archive/NoteRecords.h"

#include "base/Blanks.h"
#include "base/Capitals.h"

namespace morfeta {
namespace {

constexpr std::size_t kWidth = kNoteWidth;
constexpr std::size_t kRecord = kRecordLength;

}  // namespace

std::vector<std::string> noteRecords(std::string_view note) {
  const std::string text = withoutTrailingBlanks(toCapitals(note));
  if (text.size() <= kWidth) return {text};
  std::string first = text.substr(0, kWidth - 1) + kContinuationMark;
  // An 80-character note gives 71 characters and the mark, then 9.
  return {first, text.substr(kWidth - 1, kWidth)};
}

NoteLinePieces noteLinePieces(std::string_view examined) {
  NoteLinePieces pieces;
  if (examined.size() >= 2 * kRecord) {
    pieces.first = examined.substr(0, kWidth - 1);
    pieces.second = viewWithoutTrailingBlanks(examined.substr(kRecord, kWidth));
  } else {
    pieces.first = examined.substr(0, kWidth);
  }
  // Blanks before the join are part of the line, so the first piece is trimmed only when nothing
  // follows it.
  if (pieces.second.empty()) pieces.first = viewWithoutTrailingBlanks(pieces.first);
  return pieces;
}

std::string noteLine(std::string_view examined) {
  const NoteLinePieces pieces = noteLinePieces(examined);
  std::string line(pieces.first);
  line += pieces.second;
  return line;
}

}  // namespace morfeta
