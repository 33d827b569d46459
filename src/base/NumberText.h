#pragma once
#include <cstdint>
#include <string>

namespace morfeta {

// A record number as it stands beside a note: four digits with zeros in
// front, of which only the last four remain (7 -> "0007", 12345 -> "2345").
// `out` receives the four characters.
inline void writeFourDigitNumber(std::int64_t number, char* out) {
  std::int64_t lastFour = number % 10000;
  if (lastFour < 0) lastFour = -lastFour;
  for (int position = 3; position >= 0; --position) {
    out[position] = static_cast<char>('0' + lastFour % 10);
    lastFour /= 10;
  }
}

inline std::string fourDigitNumber(std::int64_t number) {
  std::string text(4, '0');
  writeFourDigitNumber(number, text.data());
  return text;
}

// A record number in full, at least four digits with zeros in front
// (7 -> "0007", 12345 -> "12345"), for readers that need the real number.
inline std::string fullRecordNumber(std::int64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

}  // namespace morfeta
