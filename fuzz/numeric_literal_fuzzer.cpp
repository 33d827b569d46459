// Arbitrary typed text read as a number: never a crash or undefined
// behaviour, and a plain run of decimal digits reads as its value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/NumericLiteral.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = morfeta::readNumericLiteral(text);
  if (!text.empty() && text.size() <= 15 &&
      text.find_first_not_of("0123456789") == std::string_view::npos) {
    if (value != std::strtod(std::string(text).c_str(), nullptr)) std::abort();
  }
  return 0;
}
