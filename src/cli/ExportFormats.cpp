#include "cli/ExportFormats.h"

#include "archive/NoteRecords.h"
#include "base/Cp437.h"
#include "base/NumberText.h"
#include "cli/CsvFormulaGuard.h"

namespace morfeta {

namespace {

template <typename AppendText>
void appendNumberedLine(std::string& out, std::int64_t number, AppendText&& appendText) {
  appendFullRecordNumber(out, number);
  out += '\t';
  appendText();
  out += '\n';
}

}  // namespace

void appendTextLine(std::string& out, std::int64_t number, std::string_view utf8) {
  appendNumberedLine(out, number, [&] { out += utf8; });
}

void appendNoteTextLine(std::string& out, std::int64_t number, std::string_view examined) {
  appendNumberedLine(out, number, [&] {
    const NoteLinePieces pieces = noteLinePieces(examined);
    appendCp437Glyphs(out, pieces.first);
    appendCp437Glyphs(out, pieces.second);
  });
}

void noteLineInUtf8(std::string& utf8, std::string_view examined) {
  const NoteLinePieces pieces = noteLinePieces(examined);
  utf8.clear();
  appendCp437Glyphs(utf8, pieces.first);
  appendCp437Glyphs(utf8, pieces.second);
}

std::string csvField(std::string_view utf8) {
  const std::string guarded = withFormulaGuard(utf8);
  if (guarded.find_first_of(",\"\r\n") == std::string::npos) return guarded;
  std::string field = "\"";
  for (char c : guarded) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

std::string jsonString(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "\"";
  for (char c : utf8) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (code < 0x20) {
      text += "\\u00";
      text += kHex[code >> 4];
      text += kHex[code & 0xF];
    } else {
      text += c;
    }
  }
  text += '"';
  return text;
}

void ExportWriter::begin(std::string& out) const {
  if (format_ == NoteFormat::Csv) out += "numero,nota\r\n";
  if (format_ == NoteFormat::Json) out += "[";
}

void appendJsonNote(std::string& out, std::int64_t number, std::string_view utf8) {
  out += "{\"numero\": " + std::to_string(number) + ", \"nota\": ";
  out += jsonString(utf8);
  out += '}';
}

void appendExportNote(std::string& out, NoteFormat format, std::int64_t number,
                      std::string_view utf8) {
  switch (format) {
    case NoteFormat::Text:
      appendTextLine(out, number, utf8);
      break;
    case NoteFormat::Csv:
      out += std::to_string(number);
      out += ',';
      out += csvField(utf8);
      out += "\r\n";
      break;
    case NoteFormat::Json:
      out += ",\n  ";
      appendJsonNote(out, number, utf8);
      break;
  }
}

void ExportWriter::note(std::string& out, std::int64_t number, std::string_view utf8) {
  std::string made;
  appendExportNote(made, format_, number, utf8);
  out += notes(made);
}

std::string_view ExportWriter::notes(std::string_view made) {
  if (made.empty()) return made;
  if (format_ == NoteFormat::Json && !any_) made.remove_prefix(1);
  any_ = true;
  return made;
}

void ExportWriter::end(std::string& out) const {
  if (format_ == NoteFormat::Json) out += any_ ? "\n]\n" : "]\n";
}

}  // namespace morfeta
