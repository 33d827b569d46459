#include "cli/ImportFormats.h"

#include "cli/CsvInput.h"
#include "cli/InputCursor.h"
#include "cli/JsonInput.h"

namespace morfeta {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

ImportInput readText(std::string_view bytes) {
  ImportInput input;
  std::size_t line = 0;
  while (!bytes.empty()) {
    ++line;
    const std::size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    std::size_t digits = 0;
    while (digits < text.size() && isDigit(text[digits])) ++digits;
    std::size_t column = 1;
    std::optional<std::int64_t> number;
    if (digits > 0 && digits < text.size() && text[digits] == '\t') {
      number = recordNumberIn(text.substr(0, digits));
      text.remove_prefix(digits + 1);
      column += digits + 1;
    }
    input.notes.push_back({line, column, std::string(text), number});
  }
  return input;
}

}  // namespace

ImportInput readImportInput(std::string_view bytes, NoteFormat format,
                            std::optional<char> delimiter) {
  bytes = withoutByteOrderMark(bytes);
  switch (format) {
    case NoteFormat::Text:
      return readText(bytes);
    case NoteFormat::Csv:
      return readCsvInput(bytes, delimiter);
    case NoteFormat::Json:
      return readJsonInput(bytes);
  }
  return {};
}

}  // namespace morfeta
