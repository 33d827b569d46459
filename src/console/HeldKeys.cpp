#include "console/HeldKeys.h"

#include <array>
#include <string_view>

#include "console/Key.h"

namespace morfeta {
namespace {

struct CursorVariants {
  std::uint8_t plain;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// The cursor and editing keys; held with Shift they give their own code.
constexpr std::array<CursorVariants, 10> kCursorVariants = {{
    {keys::kUp, 141, 152},
    {keys::kDown, 145, 160},
    {keys::kLeft, 115, 155},
    {keys::kRight, 116, 157},
    {keys::kHome, 119, 151},
    {keys::kEnd, 117, 159},
    {keys::kPageUp, 132, 153},
    {keys::kPageDown, 118, 161},
    {keys::kInsert, 146, 162},
    {keys::kDelete, 147, 163},
}};

// F1 to F10 held with Shift, Ctrl or Alt run on from these codes.
constexpr std::uint8_t kShiftF1 = 84;
constexpr std::uint8_t kCtrlF1 = 94;
constexpr std::uint8_t kAltF1 = 104;
// F11 and F12 held with Shift, Ctrl or Alt.
constexpr std::uint8_t kShiftF11 = 135;
constexpr std::uint8_t kCtrlF11 = 137;
constexpr std::uint8_t kAltF11 = 139;

// The keyboard's rows of letters and of digits, each key with its code.
struct KeyRow {
  std::string_view plain;
  std::string_view shifted;
  std::uint8_t firstScan;
};

constexpr std::array<KeyRow, 4> kRows = {{
    {"1234567890-=", "!@#$%^&*()_+", 120},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
}};

// The accented letters of the Italian keyboard, where its keys stand on
// the original keyboard: ì on the key of =, è and é on that of [, ò on
// that of ;, à on that of ', ù on that of \.
struct AccentedKey {
  std::uint8_t character;  // code page 437
  std::uint8_t altScan;
};

constexpr std::array<AccentedKey, 6> kAccentedKeys = {{
    {141, 131},
    {138, 26},
    {130, 26},
    {149, 39},
    {133, 40},
    {151, 43},
}};

}  // namespace

bool modifiersOfParameter(int parameter, HeldModifiers& modifiers) {
  if (parameter < 1 || parameter > 16) return false;
  const int bits = parameter - 1;
  modifiers.shift = (bits & 1) != 0;
  modifiers.alt = (bits & (2 | 8)) != 0;
  modifiers.ctrl = (bits & 4) != 0;
  return true;
}

std::uint8_t scanWithModifiers(std::uint8_t plainScan, HeldModifiers modifiers) {
  if (plainScan >= keys::kF1 && plainScan < keys::kF1 + 10) {
    const int offset = plainScan - keys::kF1;
    if (modifiers.alt) return static_cast<std::uint8_t>(kAltF1 + offset);
    if (modifiers.ctrl) return static_cast<std::uint8_t>(kCtrlF1 + offset);
    if (modifiers.shift) return static_cast<std::uint8_t>(kShiftF1 + offset);
    return plainScan;
  }
  if (plainScan == keys::kF11 || plainScan == keys::kF12) {
    const int offset = plainScan - keys::kF11;
    if (modifiers.alt) return static_cast<std::uint8_t>(kAltF11 + offset);
    if (modifiers.ctrl) return static_cast<std::uint8_t>(kCtrlF11 + offset);
    if (modifiers.shift) return static_cast<std::uint8_t>(kShiftF11 + offset);
    return plainScan;
  }
  for (const CursorVariants& key : kCursorVariants) {
    if (key.plain != plainScan) continue;
    if (modifiers.alt) return key.alt;
    if (modifiers.ctrl) return key.ctrl;
    return plainScan;
  }
  return plainScan;
}

std::uint8_t altScanOf(std::uint8_t character) {
  switch (character) {
    case ' ':
      return 57;
    case keys::kBackspace:
    case 127:
      return 14;
    case keys::kTab:
      return 165;
    case keys::kEnter:
    case '\n':
      return 28;
    default:
      break;
  }
  // Ctrl with a letter and Alt too: Alt wins, the letter's code.
  if (character >= 1 && character <= 26) character = static_cast<std::uint8_t>('a' + character - 1);
  for (const AccentedKey& key : kAccentedKeys) {
    if (key.character == character) return key.altScan;
  }
  for (const KeyRow& row : kRows) {
    for (std::string_view keysOfRow : {row.plain, row.shifted}) {
      const std::size_t at = keysOfRow.find(static_cast<char>(character));
      if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.firstScan + at);
    }
  }
  return 0;
}

}  // namespace morfeta
