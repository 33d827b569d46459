#include "cli/ImportFormats.h"

#include <cstring>

#include "cli/CsvInput.h"
#include "cli/InputCursor.h"
#include "cli/JsonInput.h"

namespace morfeta {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A text line whose end is not within this many bytes is read piece by
// piece; a shorter one is taken whole from the window.
constexpr std::size_t kLineLookAhead = 1 << 16;

void skipByteOrderMark(InputSource& source) {
  if (source.window(kByteOrderMark.size()).starts_with(kByteOrderMark)) {
    source.consume(kByteOrderMark.size());
  }
}

// A leading record number and TAB, as the text export writes them, taken
// off `text`: the column the note then starts at, and the number.
struct LeadingNumber {
  std::size_t column = 1;
  std::optional<std::int64_t> number;
};
LeadingNumber takeRecordNumber(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && isDigit(text[digits])) ++digits;
  if (digits == 0 || digits >= text.size() || text[digits] != '\t') return {};
  const LeadingNumber taken{digits + 2, recordNumberIn(text.substr(0, digits))};
  text.remove_prefix(digits + 1);
  return taken;
}

// The rest of a line longer than the look-ahead, after its start went into
// `text`, read to its line end. A CR right before the line end (or the end
// of the input) is the line end's; `heldReturn` says whether the start
// ended in one, held back.
void readLongLineRest(InputSource& source, EntryText& text, bool heldReturn) {
  for (std::string_view window = source.window(); !window.empty(); window = source.window()) {
    const void* end = std::memchr(window.data(), '\n', window.size());
    std::string_view piece = window.substr(
        0, end == nullptr ? window.size() : static_cast<const char*>(end) - window.data());
    source.consume(end == nullptr ? piece.size() : piece.size() + 1);
    if (!piece.empty() && heldReturn) text.push('\r');
    if (!piece.empty()) heldReturn = piece.back() == '\r';
    if (heldReturn) piece.remove_suffix(1);
    text.append(piece);
    if (end != nullptr) return;
  }
}

void readText(InputSource& source, ImportSink& sink) {
  std::size_t line = 0;
  for (std::string_view window = source.window(kLineLookAhead); !window.empty();
       window = source.window(kLineLookAhead)) {
    ++line;
    const void* end = std::memchr(window.data(), '\n', window.size());
    if (end != nullptr || window.size() < kLineLookAhead) {
      std::string_view text = window.substr(
          0, end == nullptr ? window.size() : static_cast<const char*>(end) - window.data());
      source.consume(end == nullptr ? text.size() : text.size() + 1);
      if (text.ends_with('\r')) text.remove_suffix(1);
      const LeadingNumber number = takeRecordNumber(text);
      if (text.size() <= kKeptEntryBytes) {
        sink.note({line, number.column, text, 0, number.number});
      } else {
        EntryText kept;
        kept.append(text);
        sink.note({line, number.column, kept.text(), kept.charactersPast(), number.number});
      }
      continue;
    }
    std::string_view start = window;
    const LeadingNumber number = takeRecordNumber(start);
    const bool heldReturn = start.ends_with('\r');
    if (heldReturn) start.remove_suffix(1);
    EntryText text;
    text.append(start);
    source.consume(window.size());
    readLongLineRest(source, text, heldReturn);
    sink.note({line, number.column, text.text(), text.charactersPast(), number.number});
  }
}

// Gathers what a reader hands on, for an input in memory.
class CollectingSink : public ImportSink {
 public:
  explicit CollectingSink(ImportInput& input) : input_(input) {}
  void note(const InputNoteText& note) override {
    input_.notes.push_back(
        {note.line, note.column, std::string(note.text), note.charactersPast, note.number});
  }
  void problem(const InputProblem& problem) override { input_.problems.push_back(problem); }
  void warning(const InputProblem& warning) override {
    if (!input_.warning) input_.warning = warning;
  }

 private:
  ImportInput& input_;
};

}  // namespace

std::optional<InputProblem> readImportInput(InputSource& source, NoteFormat format,
                                            std::optional<char> delimiter, ImportSink& sink) {
  skipByteOrderMark(source);
  switch (format) {
    case NoteFormat::Text:
      readText(source, sink);
      return std::nullopt;
    case NoteFormat::Csv:
      return readCsvInput(source, delimiter, sink);
    case NoteFormat::Json:
      return readJsonInput(source, sink);
  }
  return std::nullopt;
}

ImportInput readImportInput(std::string_view bytes, NoteFormat format,
                            std::optional<char> delimiter) {
  ImportInput input;
  InputSource source(bytes);
  CollectingSink sink(input);
  input.broken = readImportInput(source, format, delimiter, sink);
  if (input.broken && format == NoteFormat::Json) {
    input.notes.clear();
    input.problems.clear();
  }
  return input;
}

}  // namespace morfeta
