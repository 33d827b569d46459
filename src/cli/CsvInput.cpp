#include "cli/CsvInput.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/CsvFormulaGuard.h"
#include "cli/InputCursor.h"

namespace morfeta {
namespace {

struct CsvField {
  std::size_t line = 0, column = 0;
  EntryText text;
};

// The most fields of a record that are kept; the count of the others is
// all that is needed of them (the record has too many).
constexpr std::size_t kKeptFields = 1024;

class CsvReader {
 public:
  CsvReader(InputSource& source, char delimiter) : in_(source), delimiter_(delimiter) {}

  bool atEnd() const { return in_.atEnd(); }
  std::size_t line() const { return in_.line(); }

  // One record: its first kKeptFields fields, and how many it has in all.
  // False with `broken` set when its form breaks off.
  bool record(std::vector<CsvField>& fields, std::size_t& count, InputProblem& broken) {
    fields.clear();
    count = 0;
    for (;;) {
      CsvField field{in_.line(), in_.column(), {}};
      if (!in_.atEnd() && in_.peek() == '"') {
        in_.take();
        field.column = in_.column();
        if (!quoted(field.text, broken)) return false;
      } else {
        while (!in_.atEnd() && in_.peek() != delimiter_ && !atLineEnd()) {
          if (in_.peek() == '"') {
            broken = {in_.line(), in_.column(), "virgolette dentro un campo senza virgolette"};
            return false;
          }
          field.text.push(in_.take());
        }
      }
      if (++count <= kKeptFields) fields.push_back(std::move(field));
      if (in_.atEnd()) return true;
      if (in_.peek() == delimiter_) {
        in_.take();
        continue;
      }
      if (!atLineEnd()) {
        broken = {in_.line(), in_.column(),
                  delimiter_ == ';' ? "dopo le virgolette di chiusura manca il punto e virgola"
                                    : "dopo le virgolette di chiusura manca la virgola"};
        return false;
      }
      if (in_.peek() == '\r') in_.take();
      in_.take();
      return true;
    }
  }

 private:
  bool atLineEnd() const { return in_.peek() == '\n' || in_.startsWith("\r\n"); }

  bool quoted(EntryText& text, InputProblem& broken) {
    const std::size_t line = in_.line();
    for (;;) {
      if (in_.atEnd()) {
        broken = {line, 0, "virgolette aperte e mai chiuse"};
        return false;
      }
      const char c = in_.take();
      if (c != '"') {
        text.push(c);
      } else if (!in_.atEnd() && in_.peek() == '"') {
        text.push(in_.take());
      } else {
        return true;
      }
    }
  }

  InputCursor in_;
  char delimiter_;
};

bool isNoteHeader(const std::string& name) { return name == "nota" || name == "NOTA"; }
bool isNumberHeader(const std::string& name) { return name == "numero" || name == "NUMERO"; }

// How far into the input the header line is looked for when the delimiter
// is to be guessed from it.
constexpr std::size_t kHeaderLookAhead = 1 << 16;

// Whether the first record of `head`, its fields parted by `delimiter`, is
// a header line naming the column of the notes.
bool headerPartedBy(std::string_view head, char delimiter) {
  InputSource source(head);
  CsvReader reader(source, delimiter);
  std::vector<CsvField> fields;
  std::size_t count = 0;
  InputProblem broken;
  if (!reader.record(fields, count, broken)) return false;
  return std::any_of(fields.begin(), fields.end(),
                     [](const CsvField& field) { return isNoteHeader(field.text.text()); });
}

// A record of one field that holds a semicolon: most likely a line of a
// CSV whose fields a semicolon parts.
bool looksPartedBySemicolons(const std::vector<CsvField>& fields, std::size_t count) {
  return count == 1 && fields.front().text.text().find(';') != std::string::npos;
}

}  // namespace

std::optional<InputProblem> readCsvInput(InputSource& source, std::optional<char> delimiter,
                                         ImportSink& sink) {
  const bool guessed = !delimiter;
  if (!delimiter) {
    const std::string_view head = source.window(kHeaderLookAhead);
    delimiter = !headerPartedBy(head, ',') && headerPartedBy(head, ';') ? ';' : ',';
  }
  CsvReader reader(source, *delimiter);
  std::vector<CsvField> fields;
  std::size_t count = 0;
  std::optional<std::size_t> noteColumn;
  std::optional<std::size_t> numberColumn;
  bool warned = false;
  std::size_t headerFields = 0;
  bool first = true;
  while (!reader.atEnd()) {
    InputProblem broken;
    if (!reader.record(fields, count, broken)) return broken;
    if (first) {
      first = false;
      std::optional<std::size_t> numberNamed;
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (isNoteHeader(fields[k].text.text())) noteColumn = k;
        if (isNumberHeader(fields[k].text.text())) numberNamed = k;
      }
      // A line that names no column of notes is a note, not a header, and
      // names no column of numbers either.
      if (noteColumn) {
        numberColumn = numberNamed;
        headerFields = count;
        continue;
      }
    }
    const std::size_t expected = noteColumn ? headerFields : std::min<std::size_t>(count, 2);
    if (count != expected) {
      sink.problem({fields.front().line, 0,
                    std::to_string(count) + " campi invece di " +
                        std::to_string(noteColumn ? headerFields : 2)});
      continue;
    }
    if (guessed && !noteColumn && !warned && looksPartedBySemicolons(fields, count)) {
      warned = true;
      sink.warning({fields.front().line, 0,
                    "un punto e virgola e nessuna virgola: se il file separa i campi con il "
                    "punto e virgola, --delimiter ';'"});
    }
    std::optional<std::int64_t> number;
    if (numberColumn) {
      number = recordNumberIn(fields[*numberColumn].text.text());
    } else if (!noteColumn && count == 2) {
      number = recordNumberIn(fields.front().text.text());
    }
    const CsvField& note = fields[noteColumn ? *noteColumn : count - 1];
    std::string_view text = note.text.text();
    std::size_t column = note.column;
    if (hasFormulaGuard(text)) {
      text.remove_prefix(1);
      column += 1;
    }
    sink.note({note.line, column, text, note.text.charactersPast(), number});
  }
  return std::nullopt;
}

}  // namespace morfeta
