#pragma once
#include "cli/ImportFormats.h"
#include "cli/InputCursor.h"

namespace morfeta {

// Where a JSON input's form breaks off, thrown from deep inside the reading.
struct JsonBroken {
  InputProblem problem;
};

// The cursor over a JSON input, with what every reader of its parts needs.
class JsonCursor : public InputCursor {
 public:
  using InputCursor::InputCursor;

  [[noreturn]] void fail(const char* message) const {
    throw JsonBroken{{line(), column(), message}};
  }

  void skipBlanks() {
    while (at(' ') || at('\t') || at('\n') || at('\r')) take();
  }

  // Takes `c`, which must come next.
  void expect(char c) {
    if (!at(c)) {
      fail(c == ']'   ? "manca la ] di chiusura"
           : c == '[' ? "manca la [ dell'elenco"
                      : "JSON non valido");
    }
    take();
  }
};

}  // namespace morfeta
