#include "cli/JsonString.h"

#include <cstdint>

#include "base/Cp437.h"

namespace morfeta {
namespace {

// Each digit moves the earlier ones up four bits: 00e8 gives 0xE8. Exactly four are taken, so a
// fifth hex digit is ordinary text.
std::uint32_t hexQuad(JsonCursor& in) {
  std::uint32_t code = 0;
  for (int k = 0; k < 4; ++k) {
    if (in.atEnd()) in.fail("escape \\u incompleto");
    const char c = in.take();
    code <<= 4;
    if (isDigit(c)) {
      code |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      code |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      code |= static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      in.fail("escape \\u non valido");
    }
  }
  return code;
}

// The code a \u escape gives, its "\u" taken: a high surrogate takes the
// low one that must follow it.
char32_t unicodeEscape(JsonCursor& in) {
  std::uint32_t code = hexQuad(in);
  if (code >= 0xD800 && code <= 0xDBFF) {
    if (!in.startsWith("\\u")) in.fail("surrogato UTF-16 senza il secondo");
    in.take();
    in.take();
    const std::uint32_t low = hexQuad(in);
    if (low < 0xDC00 || low > 0xDFFF) in.fail("surrogato UTF-16 non valido");
    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  } else if (code >= 0xDC00 && code <= 0xDFFF) {
    in.fail("surrogato UTF-16 non valido");
  }
  return static_cast<char32_t>(code);
}

// The text of one escape, its backslash taken.
void appendEscape(JsonCursor& in, EntryText& text) {
  if (in.atEnd()) in.fail("escape incompleto");
  // The place is noted before the take, so that the problem points at the escape letter and not
  // past it.
  const InputProblem badEscape{in.line(), in.column(), "escape non valido"};
  switch (const char e = in.take(); e) {
    case '"':
    case '\\':
    case '/':
      text.push(e);
      return;
    case 'b':
      text.push('\b');
      return;
    case 'f':
      text.push('\f');
      return;
    case 'n':
      text.push('\n');
      return;
    case 'r':
      text.push('\r');
      return;
    case 't':
      text.push('\t');
      return;
    case 'u': {
      std::string character;
      appendUtf8(character, unicodeEscape(in));
      text.append(character);
      return;
    }
    default:
      throw JsonBroken{badEscape};
  }
}

}  // namespace

EntryText readJsonString(JsonCursor& in) {
  in.take();
  EntryText text;
  for (;;) {
    if (in.atEnd()) in.fail("testo aperto e mai chiuso");
    const char c = in.take();
    if (c == '"') return text;
    // Without the cast, the bytes of multi-byte characters would be negative where char is signed
    // and be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20) in.fail("carattere di controllo in un testo JSON");
    if (c == '\\') {
      appendEscape(in, text);
    } else {
      text.push(c);
    }
  }
}

}  // namespace morfeta
