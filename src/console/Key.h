#pragma once
#include <cstdint>

namespace morfeta {

// One key press as the keyboard buffer holds it: an ordinary key is its code
// page 437 code; an extended key is code 0 with the key's scan code.
struct Key {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  // Came inside a paste, not from a key the user pressed: it types into a
  // field like a pressed key but answers no question.
  bool pasted = false;

  bool extended() const { return code == 0; }
  bool operator==(const Key&) const = default;

  static constexpr Key ordinary(std::uint8_t c) { return Key{c, 0}; }
  static constexpr Key withScan(std::uint8_t s) { return Key{0, s}; }
};

namespace keys {
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;

// Scan codes of the extended keys.
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace keys

}  // namespace morfeta
