/*
 * Turns record numbers and texts into text lines, CSV records or JSON objects, and strings these
 * into a whole export. appendExportNote makes one piece with no state kept between calls, so
 * pieces can be made ahead of the writing. ExportWriter then passes them on in order and remembers
 * only whether a note has gone out, which decides the first comma and the closing bracket of a
 * JSON array. Its calls go begin, then note or notes, then end. CSV and JSON fields share one scan
 * for the bytes that need quoting or escaping, driven by tables built at compile time.
 */
#include "cli/ExportFormats.h"

#include <array>
#include <charconv>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "archive/NoteRecords.h"
#include "base/Cp437.h"
#include "base/NumberText.h"
#include "cli/CsvFormulaGuard.h"

namespace morfeta {

namespace {

// The text comes from a callable that appends straight to `out`, so a caller whose text is in
// pieces need not join them first.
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

namespace {

// The bytes a format must escape: a few of its own, and with `controls`
// every code below 32.
struct Escapes {
  std::array<bool, 256> table{};
  // Four, because nextEscaped compares each chunk with exactly four bytes.
  std::array<char, 4> own{};  // repeated to fill when fewer
  bool controls = false;
};

// `own` must hold one to four characters: an empty one would divide by zero in the modulo, and a
// fifth would enter the table but not the sixteen-byte comparison. Two characters fill the four
// places as first, second, first, second.
constexpr Escapes escapesOf(std::string_view own, bool controls) {
  Escapes escapes;
  escapes.controls = controls;
  for (std::size_t code = 0; code < 32; ++code) escapes.table[code] = controls;
  for (const char c : own) escapes.table[static_cast<unsigned char>(c)] = true;
  for (std::size_t k = 0; k < escapes.own.size(); ++k) escapes.own[k] = own[k % own.size()];
  return escapes;
}

constexpr Escapes kCsvQuoted = escapesOf(",\"\r\n", false);
constexpr Escapes kJsonEscaped = escapesOf("\"\\", true);

// Where the next byte that `escapes` names stands in `text` from `at`:
// sixteen bytes at a time, the last sixteen overlapping those before; one
// by one only in a text shorter than sixteen.
std::size_t nextEscaped(const Escapes& escapes, std::string_view text, std::size_t at) {
#ifdef __SSE2__
  const __m128i a = _mm_set1_epi8(escapes.own[0]);
  const __m128i b = _mm_set1_epi8(escapes.own[1]);
  const __m128i c = _mm_set1_epi8(escapes.own[2]);
  const __m128i d = _mm_set1_epi8(escapes.own[3]);
  const __m128i belowZero = _mm_set1_epi8(-1);
  const __m128i space = _mm_set1_epi8(32);
  const auto namedMask = [&](std::size_t from) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    __m128i named = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, a), _mm_cmpeq_epi8(chunk, b)),
                                 _mm_or_si128(_mm_cmpeq_epi8(chunk, c), _mm_cmpeq_epi8(chunk, d)));
    if (escapes.controls) {
      // Taken as signed, a code below 32 is one from 0 to 31.
      named = _mm_or_si128(
          named, _mm_and_si128(_mm_cmpgt_epi8(chunk, belowZero), _mm_cmplt_epi8(chunk, space)));
    }
    // Bit k of the mask stands for the byte at from + k, so the lowest set bit is the first byte
    // named.
    return static_cast<unsigned>(_mm_movemask_epi8(named));
  };
  for (; at + 16 <= text.size(); at += 16) {
    const unsigned mask = namedMask(at);
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  // The last bytes of a text of sixteen or more, in the sixteen that end
  // it, leaving out those before `at`.
  if (at < text.size() && text.size() >= 16) {
    const std::size_t from = text.size() - 16;
    // With 20 bytes and `at` 16, `from` is 4 and the low 12 bits are cleared. The loop above
    // leaves fewer than sixteen bytes, so the shift stays between 1 and 15.
    const unsigned mask = namedMask(from) & ~((1u << (at - from)) - 1);
    return mask == 0 ? text.size() : from + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (at < text.size() && !escapes.table[static_cast<unsigned char>(text[at])]) ++at;
  // The size of the text means that no such byte is left; callers test for it.
  return at;
}

void appendCsvField(std::string& out, std::string_view utf8) {
  const bool guarded = startsGuarded(utf8);
  if (nextEscaped(kCsvQuoted, utf8, 0) == utf8.size()) {
    if (guarded) out += '\'';
    out += utf8;
    return;
  }
  // The guard goes inside the quotes, where the import looks for it once it has taken them off:
  // =1,2 becomes "'=1,2".
  out += guarded ? "\"'" : "\"";
  // Runs up to each double quote, which is doubled.
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t quote = utf8.find('"', at);
    // The run includes the quote it stops at, so one more quote after it makes the pair: a"b goes
    // out as "a""b".
    const std::size_t end = quote == std::string_view::npos ? utf8.size() : quote + 1;
    out.append(utf8.data() + at, end - at);
    if (quote != std::string_view::npos) out += '"';
    at = end;
  }
  out += '"';
}

void appendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t end = nextEscaped(kJsonEscaped, utf8, at);
    out.append(utf8.data() + at, end - at);
    if (end == utf8.size()) break;
    const char c = utf8[end];
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += "\\u00";
      out += kHex[code >> 4];
      out += kHex[code & 0xF];
    }
    at = end + 1;
  }
  out += '"';
}

void appendDecimal(std::string& out, std::int64_t number) {
  // The longest 64-bit number takes 20 characters with its sign, so to_chars has room and `error`
  // needs no test.
  char digits[24];
  const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), number);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

std::string csvField(std::string_view utf8) {
  std::string field;
  appendCsvField(field, utf8);
  return field;
}

std::string jsonString(std::string_view utf8) {
  std::string text;
  appendJsonString(text, utf8);
  return text;
}

void ExportWriter::begin(std::string& out) const {
  if (format_ == NoteFormat::Csv) out += "numero,nota\r\n";
  if (format_ == NoteFormat::Json) out += "[";
}

void appendJsonNote(std::string& out, std::int64_t number, std::string_view utf8) {
  out += "{\"numero\": ";
  appendDecimal(out, number);
  out += ", \"nota\": ";
  appendJsonString(out, utf8);
  out += '}';
}

void appendExportNote(std::string& out, NoteFormat format, std::int64_t number,
                      std::string_view utf8) {
  switch (format) {
    case NoteFormat::Text:
      appendTextLine(out, number, utf8);
      break;
    case NoteFormat::Csv:
      appendDecimal(out, number);
      out += ',';
      appendCsvField(out, utf8);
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

// Drops the comma at the head of the first batch only; commas between notes within a batch stay.
// An empty batch returns before `any_` is set, or the first real note would keep its comma. The
// result points into `made`, so it must be used before that text changes or goes away.
std::string_view ExportWriter::notes(std::string_view made) {
  if (made.empty()) return made;
  if (format_ == NoteFormat::Json && !any_) made.remove_prefix(1);
  any_ = true;
  return made;
}

void ExportWriter::end(std::string& out) const {
  // Without notes the array closes on the line it opened, as [].
  if (format_ == NoteFormat::Json) out += any_ ? "\n]\n" : "]\n";
}

}  // namespace morfeta
