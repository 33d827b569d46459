#include "editor/NumericLiteral.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/Capitals.h"

namespace morfeta {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  // The next character that is not a blank, without taking it; 0 at the end.
  char peek() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void take() { ++pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

double readRadix(Reader& reader, int radix) {
  double value = 0;
  for (;;) {
    const char c = capitalOf(reader.peek());
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (radix == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0 || digit >= radix) break;
    value = value * radix + digit;
    reader.take();
  }
  return value;
}

}  // namespace

double readNumericLiteral(std::string_view text) {
  Reader reader(text);
  if (reader.peek() == '&') {
    reader.take();
    const char kind = capitalOf(reader.peek());
    if (kind == 'H') {
      reader.take();
      return readRadix(reader, 16);
    }
    if (kind == 'O') reader.take();
    return readRadix(reader, 8);
  }

  // Collect the literal without its blanks, then let strtod read it: it
  // gives HUGE_VAL or 0 on overflow and underflow, never undefined values.
  std::string literal;
  if (reader.peek() == '-' || reader.peek() == '+') {
    literal += reader.peek();
    reader.take();
  }
  bool digits = false;
  while (std::isdigit(static_cast<unsigned char>(reader.peek()))) {
    literal += reader.peek();
    reader.take();
    digits = true;
  }
  if (reader.peek() == '.') {
    literal += '.';
    reader.take();
    while (std::isdigit(static_cast<unsigned char>(reader.peek()))) {
      literal += reader.peek();
      reader.take();
      digits = true;
    }
  }
  if (!digits) return 0;
  const char marker = capitalOf(reader.peek());
  if (marker == 'E' || marker == 'D') {
    reader.take();
    std::string exponent = "e";
    if (reader.peek() == '-' || reader.peek() == '+') {
      exponent += reader.peek();
      reader.take();
    }
    bool exponentDigits = false;
    while (std::isdigit(static_cast<unsigned char>(reader.peek()))) {
      // Beyond a few digits the value is already out of range either way;
      // leading zeros carry no weight.
      const bool leadingZero = reader.peek() == '0' && !exponentDigits;
      if (!leadingZero && exponent.size() < 12) exponent += reader.peek();
      if (!leadingZero) exponentDigits = true;
      reader.take();
    }
    if (exponentDigits) literal += exponent;
  }
  const double value = std::strtod(literal.c_str(), nullptr);
  return value;
}

}  // namespace morfeta
