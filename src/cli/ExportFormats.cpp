#include "cli/ExportFormats.h"

#include "archive/NoteRecords.h"
#include "base/Cp437.h"
#include "base/NumberText.h"

namespace morfeta {

void appendTextLine(std::string& out, std::int64_t number, std::string_view utf8) {
  out += fullRecordNumber(number);
  out += '\t';
  out += utf8;
  out += '\n';
}

void noteLineInUtf8(std::string& utf8, std::string_view examined) {
  const NoteLinePieces pieces = noteLinePieces(examined);
  utf8.clear();
  appendCp437Glyphs(utf8, pieces.first);
  appendCp437Glyphs(utf8, pieces.second);
}

std::string csvField(std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
  std::string field = "\"";
  for (char c : utf8) {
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

void ExportWriter::note(std::string& out, std::int64_t number, std::string_view utf8) {
  switch (format_) {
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
      out += any_ ? ",\n  " : "\n  ";
      out += "{\"numero\": " + std::to_string(number) + ", \"nota\": ";
      out += jsonString(utf8);
      out += '}';
      break;
  }
  any_ = true;
}

void ExportWriter::end(std::string& out) const {
  if (format_ == NoteFormat::Json) out += any_ ? "\n]\n" : "]\n";
}

}  // namespace morfeta
