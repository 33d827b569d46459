#pragma once
#include <cstdint>

namespace morfeta {

// Which of Shift, Alt and Ctrl were held with a key.
struct HeldModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;

  bool any() const { return shift || alt || ctrl; }
};

// The modifiers of a terminal's key sequence parameter: 1 plus 1 for
// Shift, 2 for Alt, 4 for Ctrl and 8 for Meta (taken as Alt). Nothing for
// a number that names no modifiers.
bool modifiersOfParameter(int parameter, HeldModifiers& modifiers);

// The scan code the original keyboard gives for the extended key
// `plainScan` held with `modifiers`. Alt wins over Ctrl and Ctrl over
// Shift, as there; Shift leaves the cursor and editing keys as they are.
std::uint8_t scanWithModifiers(std::uint8_t plainScan, HeldModifiers modifiers);

// The scan code of Alt with the ordinary key that types `character` (a
// code page 437 code, either case, shifted or not, the Italian accented
// letters where their keys are); 0 for a character of no such key.
std::uint8_t altScanOf(std::uint8_t character);

}  // namespace morfeta
