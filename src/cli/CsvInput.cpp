#include "cli/CsvInput.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/CsvFormulaGuard.h"
#include "cli/InputCursor.h"

namespace morfeta {
namespace {

struct CsvField {
  std::size_t line, column;
  std::string text;
};

class CsvReader {
 public:
  CsvReader(std::string_view bytes, char delimiter) : in_(bytes), delimiter_(delimiter) {}

  bool atEnd() const { return in_.atEnd(); }
  std::size_t line() const { return in_.line(); }

  // One record; false with `broken` set when its form breaks off.
  bool record(std::vector<CsvField>& fields, InputProblem& broken) {
    fields.clear();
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
          field.text += in_.take();
        }
      }
      fields.push_back(std::move(field));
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

  bool quoted(std::string& text, InputProblem& broken) {
    const std::size_t line = in_.line();
    for (;;) {
      if (in_.atEnd()) {
        broken = {line, 0, "virgolette aperte e mai chiuse"};
        return false;
      }
      const char c = in_.take();
      if (c != '"') {
        text += c;
      } else if (!in_.atEnd() && in_.peek() == '"') {
        text += in_.take();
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

// Whether the first record, its fields parted by `delimiter`, is a header
// line naming the column of the notes.
bool headerPartedBy(std::string_view bytes, char delimiter) {
  CsvReader reader(bytes, delimiter);
  std::vector<CsvField> fields;
  InputProblem broken;
  if (!reader.record(fields, broken)) return false;
  return std::any_of(fields.begin(), fields.end(),
                     [](const CsvField& field) { return isNoteHeader(field.text); });
}

// A record of one field that holds a semicolon: most likely a line of a
// CSV whose fields a semicolon parts.
bool looksPartedBySemicolons(const std::vector<CsvField>& fields) {
  return fields.size() == 1 && fields.front().text.find(';') != std::string::npos;
}

}  // namespace

ImportInput readCsvInput(std::string_view bytes, std::optional<char> delimiter) {
  ImportInput input;
  const bool guessed = !delimiter;
  if (!delimiter) delimiter = !headerPartedBy(bytes, ',') && headerPartedBy(bytes, ';') ? ';' : ',';
  CsvReader reader(bytes, *delimiter);
  std::vector<CsvField> fields;
  std::optional<std::size_t> noteColumn;
  std::optional<std::size_t> numberColumn;
  std::size_t headerFields = 0;
  bool first = true;
  while (!reader.atEnd()) {
    InputProblem broken;
    if (!reader.record(fields, broken)) {
      input.broken = broken;
      break;
    }
    if (first) {
      first = false;
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (isNoteHeader(fields[k].text)) noteColumn = k;
        if (isNumberHeader(fields[k].text)) numberColumn = k;
      }
      if (noteColumn) {
        headerFields = fields.size();
        continue;
      }
    }
    const std::size_t expected =
        noteColumn ? headerFields : std::min<std::size_t>(fields.size(), 2);
    if (fields.size() != expected) {
      input.problems.push_back({fields.front().line, 0,
                                std::to_string(fields.size()) + " campi invece di " +
                                    std::to_string(noteColumn ? headerFields : 2)});
      continue;
    }
    if (guessed && !noteColumn && !input.warning && looksPartedBySemicolons(fields)) {
      input.warning = {fields.front().line, 0,
                       "un punto e virgola e nessuna virgola: se il file separa i campi con il "
                       "punto e virgola, --delimiter ';'"};
    }
    std::optional<std::int64_t> number;
    if (numberColumn) {
      number = recordNumberIn(fields[*numberColumn].text);
    } else if (!noteColumn && fields.size() == 2) {
      number = recordNumberIn(fields.front().text);
    }
    CsvField& note = fields[noteColumn ? *noteColumn : fields.size() - 1];
    if (hasFormulaGuard(note.text)) {
      note.text.erase(0, 1);
      note.column += 1;
    }
    input.notes.push_back({note.line, note.column, std::move(note.text), number});
  }
  return input;
}

}  // namespace morfeta
