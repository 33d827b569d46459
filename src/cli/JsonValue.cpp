/*
 * Checks a JSON value and leaves the cursor right after it, without building anything from it.
 * skipJsonValue picks the form by the first byte; skipContainer calls it again for each value
 * inside, one level deeper, so nesting uses stack and has to be capped.
 */
#include "cli/JsonValue.h"

#include <cstddef>

#include "cli/JsonString.h"

namespace morfeta {
namespace {

// Callers refuse a count of zero, which is how `-`, `1.` and `2e+` fail.
std::size_t takeDigits(JsonCursor& in) {
  std::size_t count = 0;
  for (; !in.atEnd() && isDigit(in.peek()); ++count) in.take();
  return count;
}

void skipNumber(JsonCursor& in) {
  if (in.at('-')) in.take();
  if (takeDigits(in) == 0) in.fail("numero non valido");
  if (in.at('.')) {
    in.take();
    if (takeDigits(in) == 0) in.fail("numero non valido");
  }
  if (in.at('e') || in.at('E')) {
    in.take();
    if (in.at('+') || in.at('-')) in.take();
    if (takeDigits(in) == 0) in.fail("numero non valido");
  }
}

// An array or an object, its opening bracket next.
void skipContainer(JsonCursor& in, int depth) {
  // A list element's member value comes in at depth 2, so it can open containers at depths 2 to
  // 511, 510 inside one another.
  if (depth >= kMostJsonNesting) in.fail("elenchi e oggetti annidati troppo a fondo");
  const char close = in.take() == '{' ? '}' : ']';
  in.skipBlanks();
  // The empty container is settled before the loop, which demands a value each time round: `[]`
  // passes, `[1,]` does not.
  if (in.at(close)) {
    in.take();
    return;
  }
  for (;;) {
    in.skipBlanks();
    if (close == '}') {
      if (!in.at('"')) in.fail("atteso il nome di un campo");
      readJsonString(in);
      in.skipBlanks();
      in.expect(':');
      in.skipBlanks();
    }
    skipJsonValue(in, depth + 1);
    in.skipBlanks();
    if (!in.at(',')) break;
    in.take();
  }
  in.expect(close);
}

}  // namespace

void skipJsonValue(JsonCursor& in, int depth) {
  if (in.atEnd()) in.fail("manca un valore");
  const char c = in.peek();
  if (c == '"') {
    readJsonString(in);
  } else if (c == '{' || c == '[') {
    skipContainer(in, depth);
  } else if (in.startsWith("true") || in.startsWith("null")) {
    for (int k = 0; k < 4; ++k) in.take();
  } else if (in.startsWith("false")) {
    for (int k = 0; k < 5; ++k) in.take();
  } else if (c == '-' || isDigit(c)) {
    skipNumber(in);
  } else {
    in.fail("JSON non valido");
  }
}

}  // namespace morfeta
