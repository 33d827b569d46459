#include "cli/ImportFormats.h"

#include <cstdint>

#include "base/Cp437.h"

namespace morfeta {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Walks an input byte by byte, knowing the line and the character column
// of the place it stands at.
class InputCursor {
 public:
  explicit InputCursor(std::string_view bytes) : bytes_(bytes) {}

  bool atEnd() const { return at_ >= bytes_.size(); }
  char peek() const { return bytes_[at_]; }
  bool startsWith(std::string_view text) const { return bytes_.substr(at_).starts_with(text); }
  char take() {
    const char c = bytes_[at_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column_;
    }
    return c;
  }
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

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
    if (digits > 0 && digits < text.size() && text[digits] == '\t') {
      text.remove_prefix(digits + 1);
      column += digits + 1;
    }
    input.notes.push_back({line, column, std::string(text)});
  }
  return input;
}

// --- CSV -------------------------------------------------------------

struct CsvField {
  std::size_t line, column;
  std::string text;
};

class CsvReader {
 public:
  explicit CsvReader(std::string_view bytes) : in_(bytes) {}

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
        while (!in_.atEnd() && in_.peek() != ',' && !atLineEnd()) {
          if (in_.peek() == '"') {
            broken = {in_.line(), in_.column(), "virgolette dentro un campo senza virgolette"};
            return false;
          }
          field.text += in_.take();
        }
      }
      fields.push_back(std::move(field));
      if (in_.atEnd()) return true;
      if (in_.peek() == ',') {
        in_.take();
        continue;
      }
      if (!atLineEnd()) {
        broken = {in_.line(), in_.column(), "dopo le virgolette di chiusura manca la virgola"};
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
};

bool isNoteHeader(const std::string& name) { return name == "nota" || name == "NOTA"; }

ImportInput readCsv(std::string_view bytes) {
  ImportInput input;
  CsvReader reader(bytes);
  std::vector<CsvField> fields;
  std::optional<std::size_t> noteColumn;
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
    CsvField& note = fields[noteColumn ? *noteColumn : fields.size() - 1];
    input.notes.push_back({note.line, note.column, std::move(note.text)});
  }
  return input;
}

// --- JSON ------------------------------------------------------------

class JsonReader {
 public:
  explicit JsonReader(std::string_view bytes) : in_(bytes) {}

  ImportInput read() {
    skipBlanks();
    expect('[');
    skipBlanks();
    if (!in_.atEnd() && in_.peek() == ']') {
      in_.take();
    } else {
      for (;;) {
        element();
        skipBlanks();
        if (!in_.atEnd() && in_.peek() == ',') {
          in_.take();
          continue;
        }
        expect(']');
        break;
      }
    }
    skipBlanks();
    if (!in_.atEnd()) fail("testo dopo la fine dell'elenco");
    return std::move(input_);
  }

  // Where the form broke off, thrown from deep inside the reading.
  struct Broken {
    InputProblem problem;
  };

 private:
  [[noreturn]] void fail(const char* message) { throw Broken{{in_.line(), in_.column(), message}}; }

  void skipBlanks() {
    while (!in_.atEnd() &&
           (in_.peek() == ' ' || in_.peek() == '\t' || in_.peek() == '\n' || in_.peek() == '\r')) {
      in_.take();
    }
  }

  void expect(char c) {
    if (in_.atEnd() || in_.peek() != c) {
      fail(c == ']'   ? "manca la ] di chiusura"
           : c == '[' ? "manca la [ dell'elenco"
                      : "JSON non valido");
    }
    in_.take();
  }

  void element() {
    skipBlanks();
    const std::size_t line = in_.line();
    if (!in_.atEnd() && in_.peek() == '"') {
      InputNote note{line, in_.column() + 1, {}};
      note.text = string();
      input_.notes.push_back(std::move(note));
      return;
    }
    if (in_.atEnd() || in_.peek() != '{') fail("atteso un oggetto con la nota");
    in_.take();
    std::optional<InputNote> note;
    bool noteNotText = false;
    skipBlanks();
    if (!in_.atEnd() && in_.peek() == '}') {
      in_.take();
    } else {
      for (;;) {
        skipBlanks();
        if (in_.atEnd() || in_.peek() != '"') fail("atteso il nome di un campo");
        const std::string name = string();
        skipBlanks();
        expect(':');
        skipBlanks();
        if (name == "nota" && !in_.atEnd() && in_.peek() == '"') {
          InputNote found{in_.line(), in_.column() + 1, {}};
          found.text = string();
          note = std::move(found);
        } else {
          noteNotText = noteNotText || name == "nota";
          value();
        }
        skipBlanks();
        if (!in_.atEnd() && in_.peek() == ',') {
          in_.take();
          continue;
        }
        if (in_.atEnd() || in_.peek() != '}') fail("manca la } di chiusura");
        in_.take();
        break;
      }
    }
    if (note) {
      input_.notes.push_back(std::move(*note));
    } else {
      input_.problems.push_back(
          {line, 0, noteNotText ? "il campo \"nota\" non è un testo" : "manca il campo \"nota\""});
    }
  }

  void value() {
    if (in_.atEnd()) fail("manca un valore");
    const char c = in_.peek();
    if (c == '"') {
      string();
    } else if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      in_.take();
      skipBlanks();
      if (!in_.atEnd() && in_.peek() == close) {
        in_.take();
        return;
      }
      for (;;) {
        skipBlanks();
        if (close == '}') {
          if (in_.atEnd() || in_.peek() != '"') fail("atteso il nome di un campo");
          string();
          skipBlanks();
          expect(':');
          skipBlanks();
        }
        value();
        skipBlanks();
        if (!in_.atEnd() && in_.peek() == ',') {
          in_.take();
          continue;
        }
        expect(close);
        return;
      }
    } else if (in_.startsWith("true") || in_.startsWith("null")) {
      for (int k = 0; k < 4; ++k) in_.take();
    } else if (in_.startsWith("false")) {
      for (int k = 0; k < 5; ++k) in_.take();
    } else if (c == '-' || isDigit(c)) {
      number();
    } else {
      fail("JSON non valido");
    }
  }

  void number() {
    if (in_.peek() == '-') in_.take();
    std::size_t digits = 0;
    const auto takeDigits = [&] {
      std::size_t count = 0;
      while (!in_.atEnd() && isDigit(in_.peek())) {
        in_.take();
        ++count;
      }
      return count;
    };
    digits = takeDigits();
    if (digits == 0) fail("numero non valido");
    if (!in_.atEnd() && in_.peek() == '.') {
      in_.take();
      if (takeDigits() == 0) fail("numero non valido");
    }
    if (!in_.atEnd() && (in_.peek() == 'e' || in_.peek() == 'E')) {
      in_.take();
      if (!in_.atEnd() && (in_.peek() == '+' || in_.peek() == '-')) in_.take();
      if (takeDigits() == 0) fail("numero non valido");
    }
  }

  std::uint32_t hexQuad() {
    std::uint32_t code = 0;
    for (int k = 0; k < 4; ++k) {
      if (in_.atEnd()) fail("escape \\u incompleto");
      const char c = in_.take();
      code <<= 4;
      if (isDigit(c)) {
        code |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        fail("escape \\u non valido");
      }
    }
    return code;
  }

  // A string, the opening quote next; its text in UTF-8.
  std::string string() {
    in_.take();
    std::string text;
    for (;;) {
      if (in_.atEnd()) fail("testo aperto e mai chiuso");
      const char c = in_.take();
      if (c == '"') return text;
      if (static_cast<unsigned char>(c) < 0x20) fail("carattere di controllo in un testo JSON");
      if (c != '\\') {
        text += c;
        continue;
      }
      if (in_.atEnd()) fail("escape incompleto");
      const InputProblem badEscape{in_.line(), in_.column(), "escape non valido"};
      switch (const char e = in_.take(); e) {
        case '"':
        case '\\':
        case '/':
          text += e;
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u': {
          std::uint32_t code = hexQuad();
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (!in_.startsWith("\\u")) fail("surrogato UTF-16 senza il secondo");
            in_.take();
            in_.take();
            const std::uint32_t low = hexQuad();
            if (low < 0xDC00 || low > 0xDFFF) fail("surrogato UTF-16 non valido");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            fail("surrogato UTF-16 non valido");
          }
          appendUtf8(text, static_cast<char32_t>(code));
          break;
        }
        default:
          throw Broken{badEscape};
      }
    }
  }

  InputCursor in_;
  ImportInput input_;
};

ImportInput readJson(std::string_view bytes) {
  JsonReader reader(bytes);
  try {
    return reader.read();
  } catch (const JsonReader::Broken& broken) {
    ImportInput input;
    input.broken = broken.problem;
    return input;
  }
}

}  // namespace

ImportInput readImportInput(std::string_view bytes, NoteFormat format) {
  bytes = withoutByteOrderMark(bytes);
  switch (format) {
    case NoteFormat::Text:
      return readText(bytes);
    case NoteFormat::Csv:
      return readCsv(bytes);
    case NoteFormat::Json:
      return readJson(bytes);
  }
  return {};
}

}  // namespace morfeta
