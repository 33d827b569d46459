// Arbitrary terminal input (bytes, the terminal library's key codes, ends of
// input) decoded to keys: never a crash, never a key that is neither an
// ordinary code nor an extended key, and valid UTF-8 text without control
// codes comes out as its code page 437 codes, one key per character.
//
// Input units: 0xFF k feeds library key code 256 + k; 0xFE k feeds the byte k
// itself; 0xFD ends the input waiting; any other byte is fed as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "base/Cp437.h"
#include "console/KeyDecoder.h"

namespace {

// The code page 437 codes of `bytes` when they are valid UTF-8 made of
// characters a terminal sends as themselves (no control codes, no Esc).
std::optional<std::vector<std::uint8_t>> expectedCodes(const std::uint8_t* bytes,
                                                       std::size_t size) {
  std::vector<std::uint8_t> codes;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t lead = bytes[i];
    int length = 0;
    char32_t ch = 0;
    if (lead < 0x80) {
      length = 1, ch = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, ch = lead & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + length > size) return std::nullopt;
    for (int k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return std::nullopt;
      ch = (ch << 6) | (bytes[i + k] & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < smallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
      return std::nullopt;
    }
    if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) return std::nullopt;
    if (const auto code = morfeta::unicodeToCp437(ch)) {
      if (*code < 0x20 || *code == 0x7F) return std::nullopt;
      codes.push_back(*code);
    }
    i += length;
  }
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  morfeta::KeyDecoder decoder;
  std::deque<morfeta::Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t unit = data[i];
    if (unit == 0xFF && i + 1 < size) {
      decoder.feed(256 + data[++i], keys);
    } else if (unit == 0xFE && i + 1 < size) {
      decoder.feed(data[++i], keys);
    } else if (unit == 0xFD) {
      decoder.endOfInput(keys);
    } else {
      decoder.feed(unit, keys);
    }
  }
  decoder.endOfInput(keys);
  for (const morfeta::Key& key : keys) {
    if (key.code != 0 && key.scan != 0) std::abort();
    if (key.code == 0 && key.scan == 0) std::abort();
  }

  if (const auto codes = expectedCodes(data, size)) {
    morfeta::KeyDecoder plain;
    std::deque<morfeta::Key> typed;
    for (std::size_t i = 0; i < size; ++i) plain.feed(data[i], typed);
    plain.endOfInput(typed);
    if (typed.size() != codes->size()) std::abort();
    for (std::size_t i = 0; i < typed.size(); ++i) {
      if (typed[i] != morfeta::Key::ordinary((*codes)[i])) std::abort();
    }
  }
  return 0;
}
