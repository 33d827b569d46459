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
  return {first, text.substr(kWidth - 1, kWidth)};
}

std::string noteLine(std::string_view examined) {
  std::string line;
  if (examined.size() >= 2 * kRecord) {
    line = examined.substr(0, kWidth - 1);
    line += examined.substr(kRecord, kWidth);
  } else {
    line = examined.substr(0, kWidth);
  }
  return withoutTrailingBlanks(line);
}

}  // namespace morfeta
