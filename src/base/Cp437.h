#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morfeta {

// The Unicode character that shows code page 437 code `code` on a terminal.
// Codes 0 to 31 and 127 map to their glyphs (16 is a right-pointing triangle).
char32_t cp437ToUnicode(std::uint8_t code);

// The code page 437 code of `ch`, or nothing when the code page has none.
// ASCII maps to itself, including the control codes. A capital letter the
// code page lacks whose small letter it holds takes the small letter's code
// (È is è, À is à); capitals with a code of their own (É, Ä, Ç) keep it.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// Appends the UTF-8 encoding of `ch` to `out`.
void appendUtf8(std::string& out, char32_t ch);

// Code page 437 bytes to UTF-8. Control codes 0 to 31 and 127 stay as they
// are (a printer needs its CR, LF and FF); every other byte becomes its glyph.
std::string cp437ToUtf8Text(std::string_view bytes);

// Code page 437 bytes to UTF-8, every byte as its glyph as the screen shows
// it, control codes included, and code 0 as the symbol for NUL (U+2400),
// which no blank can be taken for: a stored text stays on one line whatever
// it holds, and glyphsToCp437 gives its bytes back.
std::string cp437ToUtf8Glyphs(std::string_view bytes);
// The same, appended to `out`.
void appendCp437Glyphs(std::string& out, std::string_view bytes);

// UTF-8 text turned into code page 437, or the place of the first character
// that cannot be: its column (characters counted from 1) and why.
struct Cp437Conversion {
  enum class Problem { None, NotUtf8, NoCode, Control };
  std::string text;
  Problem problem = Problem::None;
  std::size_t column = 0;
};
Cp437Conversion utf8ToCp437(std::string_view utf8);
// The inverse of cp437ToUtf8Glyphs: every glyph it writes turned back into
// its byte, control codes included. A control character itself is refused
// (Problem::Control): no glyph is one.
Cp437Conversion glyphsToCp437(std::string_view utf8);
// Why a conversion failed, in Italian, as every refusal of a text says it.
const char* conversionProblemText(Cp437Conversion::Problem problem);

}  // namespace morfeta
