/*
 * Converts between code page 437 bytes, Unicode characters and UTF-8. One table, kGlyphs, drives
 * both directions: a byte indexes it directly, while a character is found by binary search in a
 * sorted reverse table built from it on first use. Both conversions from UTF-8 run through one
 * loop, convertedUtf8, and differ only in the function that picks the code of a character. That
 * loop stops at the first character it cannot convert and reports its column; the conversions to
 * UTF-8 have a glyph or a plain copy for every byte, so they report no problem.
 */
#include "base/Cp437.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/ControlCodes.h"

namespace morfeta {
namespace {

// Glyph of every code; 0 shows as a blank.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Code 0 as a written glyph: the symbol for NUL, which no blank can be
// taken for (the screen shows it as a blank).
constexpr char32_t kNulGlyph = 0x2400;

// Two entries may share a code: è and the added È both carry 0x8A.
struct ReverseEntry {
  char32_t unicode;
  std::uint8_t code;
};

// The capital of a small letter beyond ASCII that the code page holds, or
// 0 for a glyph that is no such letter.
constexpr char32_t capitalOfSmallLetter(char32_t small) {
  // 0x00F7 is the division sign; 0x20 below it stands the multiplication sign, not a capital.
  if (small >= 0x00E0 && small <= 0x00FE && small != 0x00F7) return small - 0x20;  // Latin-1
  // 0x03C2 is the final sigma, and Unicode has no letter 0x20 below it.
  if (small >= 0x03B1 && small <= 0x03C9 && small != 0x03C2) return small - 0x20;  // Greek
  // These capitals do not lie 0x20 below: for ÿ the subtraction would give 0xDF, which is ß.
  switch (small) {
    case 0x00FF:
      return 0x0178;  // ÿ
    case 0x00DF:
      return 0x1E9E;  // ß
    case 0x0192:
      return 0x0191;  // ƒ
    default:
      return 0;
  }
}

std::vector<ReverseEntry> buildReverse() {
  std::vector<ReverseEntry> table;
  for (int code = 0; code < 256; ++code) {
    table.push_back({kGlyphs[code], static_cast<std::uint8_t>(code)});
  }
  // A capital the code page lacks takes its small letter's code, as the key
  // of an Italian keyboard gave it (with Caps Lock on, È typed è): nothing
  // typed in capitals is lost.
  const auto hasCode = [](char32_t ch) {
    return std::find(kGlyphs.begin(), kGlyphs.end(), ch) != kGlyphs.end();
  };
  // É has its own code 0x90, so é adds nothing; È has none, so è (0x8A) adds the pair 0xC8, 0x8A.
  // Skipping capitals that have a code keeps one entry for each character beyond ASCII, so the
  // search cannot land on the wrong one.
  for (int code = 0x80; code < 256; ++code) {
    const char32_t capital = capitalOfSmallLetter(kGlyphs[code]);
    if (capital != 0 && !hasCode(capital)) {
      table.push_back({capital, static_cast<std::uint8_t>(code)});
    }
  }
  // The space stands twice, for codes 0 and 32, in no fixed order. That does no harm, because
  // unicodeToCp437 answers ASCII before it searches.
  std::sort(table.begin(), table.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.unicode < b.unicode; });
  return table;
}

}  // namespace

// Code 0 gives a space here, not the NUL symbol that appendCp437Glyphs writes.
char32_t cp437ToUnicode(std::uint8_t code) { return kGlyphs[code]; }

std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
  if (ch < 0x80) return static_cast<std::uint8_t>(ch);
  // Built by the first call that needs it and only read afterwards; C++ guards the initialisation
  // of a local static between threads.
  static const std::vector<ReverseEntry> reverse = buildReverse();
  auto it = std::lower_bound(reverse.begin(), reverse.end(), ch,
                             [](const ReverseEntry& e, char32_t c) { return e.unicode < c; });
  // The table also holds the glyphs of codes 1 to 31 and 127, and the last test drops them: U+263A
  // is found with code 1, yet gives nothing. Typed text thus cannot turn a symbol into a control
  // code; glyphCode looks those up itself.
  if (it != reverse.end() && it->unicode == ch && it->code >= 0x80) return it->code;
  return std::nullopt;
}

// The size of `ch` chooses one to four bytes: è (0xE8) becomes C3 A8, from its top bits 3 and low
// six bits 0x28. Surrogates and values above 0x10FFFF are not filtered, so the caller must pass a
// real character.
void appendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string cp437ToUtf8Text(std::string_view bytes) {
  std::string out;
  // A quarter more is only a starting guess, since a glyph beyond ASCII takes two or three bytes;
  // the string grows when it needs more.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char byte : bytes) {
    auto code = static_cast<std::uint8_t>(byte);
    // Tested before the table is used, or a line feed would come out as its glyph U+25D9.
    if (isControlCode(byte)) {
      out += byte;
    } else {
      appendUtf8(out, kGlyphs[code]);
    }
  }
  return out;
}

std::string cp437ToUtf8Glyphs(std::string_view bytes) {
  std::string out;
  appendCp437Glyphs(out, bytes);
  return out;
}

void appendCp437Glyphs(std::string& out, std::string_view bytes) {
  // Printable ASCII, nearly all of a note, is copied in runs.
  std::size_t at = 0;
  // Each pass copies a run, which may be empty, and then at most one other byte, so `at` advances
  // even when two such bytes stand together.
  while (at < bytes.size()) {
    std::size_t end = at + printableAsciiPrefix(bytes.substr(at));
    out.append(bytes.data() + at, end - at);
    if (end < bytes.size()) {
      const auto code = static_cast<std::uint8_t>(bytes[end++]);
      // The table's blank for code 0 would be read back as 32, and the byte would be lost.
      appendUtf8(out, code == 0 ? kNulGlyph : kGlyphs[code]);
    }
    at = end;
  }
}

namespace {

// The character that starts at `at`, and its length in bytes; a length of
// 0 for a byte sequence that is not UTF-8 (overlong forms and surrogates
// included).
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text, std::size_t at) {
  // `at` must lie inside the text, as the loop of convertedUtf8 ensures.
  const auto lead = static_cast<std::uint8_t>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t ch = 0;
  // The least value that needs this length; C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, ch = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, ch = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, ch = lead & 0x07, smallest = 0x10000;
  } else {
    // A continuation byte (80 to BF) or F8 to FF cannot start a character.
    return {0, 0};
  }
  // Checked before the loop reads on, so a character cut off by the end of the text is refused.
  if (text.size() - at < length) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    ch = (ch << 6) | (next & 0x3F);
  }
  if (ch < smallest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {0, 0};
  return {ch, length};
}

}  // namespace

namespace {

// The code whose written glyph is `ch`. The order matters: the NUL symbol is not in kGlyphs, and a
// space must give 32, though code 0 has the same entry in the table.
std::optional<std::uint8_t> glyphCode(char32_t ch) {
  if (ch == kNulGlyph) return 0;
  if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
  if (ch < 0x80) return std::nullopt;
  // Only a code's own glyph: a capital taken as its small letter is typed
  // text, never a glyph written out.
  const std::optional<std::uint8_t> code = unicodeToCp437(ch);
  // È finds 0x8A, but the glyph there is è, so the test fails and the function ends with nothing.
  if (code && kGlyphs[*code] == ch) return code;
  // Starts from 1 because the entry of code 0 is the space, already answered.
  for (std::uint8_t control = 1; control < 0x20; ++control) {
    if (kGlyphs[control] == ch) return control;
  }
  if (kGlyphs[0x7F] == ch) return 0x7F;
  return std::nullopt;
}

// `codeOf` takes a character and gives its code or nothing. On a problem, `text` keeps what was
// converted before it; empty input gives empty text and no problem.
template <typename CodeOf>
Cp437Conversion convertedUtf8(std::string_view utf8, CodeOf codeOf) {
  Cp437Conversion result;
  result.text.reserve(utf8.size());
  std::size_t column = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    // Counts characters, not bytes: in "è" followed by a line feed, glyphsToCp437 reports column
    // 2, though the line feed is the third byte.
    ++column;
    const auto [ch, length] = decodeUtf8(utf8, at);
    if (length == 0) {
      result.problem = Cp437Conversion::Problem::NotUtf8;
      result.column = column;
      return result;
    }
    const std::optional<std::uint8_t> code = codeOf(ch);
    if (!code) {
      // The range test must precede the cast, which would cut U+010A down to a line feed. Control
      // arises only with glyphCode, since unicodeToCp437 accepts all of ASCII.
      result.problem = ch < 0x80 && isControlCode(static_cast<char>(ch))
                           ? Cp437Conversion::Problem::Control
                           : Cp437Conversion::Problem::NoCode;
      result.column = column;
      return result;
    }
    result.text += static_cast<char>(*code);
    at += length;
  }
  return result;
}

}  // namespace

Cp437Conversion utf8ToCp437(std::string_view utf8) { return convertedUtf8(utf8, unicodeToCp437); }

Cp437Conversion glyphsToCp437(std::string_view utf8) { return convertedUtf8(utf8, glyphCode); }

// Problem::None also falls to the default text, so call this only after a conversion has failed.
const char* conversionProblemText(Cp437Conversion::Problem problem) {
  switch (problem) {
    case Cp437Conversion::Problem::NotUtf8:
      return "testo non UTF-8";
    case Cp437Conversion::Problem::Control:
      return "carattere di controllo";
    default:
      return "carattere senza codice nella code page 437";
  }
}

}  // namespace morfeta
