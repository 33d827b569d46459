#pragma once
#include <cstdint>
#include <iterator>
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
// Appended to `out` without a string of its own, for listings of millions.
// Record numbers start from 1.
inline void appendFullRecordNumber(std::string& out, std::int64_t number) {
  char digits[24];
  char* const end = std::end(digits);
  char* at = end;
  auto rest = static_cast<std::uint64_t>(number);
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (end - at < 4) *--at = '0';
  out.append(at, static_cast<std::size_t>(end - at));
}

inline std::string fullRecordNumber(std::int64_t number) {
  std::string digits;
  appendFullRecordNumber(digits, number);
  return digits;
}

}  // namespace morfeta
