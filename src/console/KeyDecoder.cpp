#include "console/KeyDecoder.h"

#include <curses.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/Cp437.h"
#include "console/HeldKeys.h"

namespace morfeta {
namespace {

constexpr int kEscape = 27;
// Longer parameter lists belong to no key the program knows.
constexpr std::size_t kMaxParameters = 16;
// The brackets a terminal puts around pasted text.
constexpr int kPasteStart = 200;
constexpr int kPasteEnd = 201;

std::uint8_t functionKeyScan(int index) {  // F1 is 0
  return index < 10 ? static_cast<std::uint8_t>(keys::kF1 + index)
                    : static_cast<std::uint8_t>(keys::kF11 + (index - 10));
}

// The terminal descriptions number the function keys held with modifiers
// on from F12: F13 to F24 with Shift, then Ctrl, Ctrl and Shift, Alt, and
// Alt and Shift.
Key functionKeyWithModifiers(int number) {
  const int group = (number - 1) / 12;
  HeldModifiers held;
  held.shift = group == 1 || group == 3 || group == 5;
  held.ctrl = group == 2 || group == 3;
  held.alt = group >= 4;
  return Key::withScan(scanWithModifiers(functionKeyScan((number - 1) % 12), held));
}

std::optional<Key> keyForLibraryCode(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(63)) return functionKeyWithModifiers(code - KEY_F(0));
  switch (code) {
    case KEY_UP:
      return Key::withScan(keys::kUp);
    case KEY_DOWN:
      return Key::withScan(keys::kDown);
    case KEY_LEFT:
      return Key::withScan(keys::kLeft);
    case KEY_RIGHT:
      return Key::withScan(keys::kRight);
    case KEY_HOME:
      return Key::withScan(keys::kHome);
    case KEY_END:
      return Key::withScan(keys::kEnd);
    case KEY_PPAGE:
      return Key::withScan(keys::kPageUp);
    case KEY_NPAGE:
      return Key::withScan(keys::kPageDown);
    case KEY_IC:
      return Key::withScan(keys::kInsert);
    case KEY_DC:
      return Key::withScan(keys::kDelete);
    // Held with Shift: the same keys.
    case KEY_SR:
      return Key::withScan(keys::kUp);
    case KEY_SF:
      return Key::withScan(keys::kDown);
    case KEY_SLEFT:
      return Key::withScan(keys::kLeft);
    case KEY_SRIGHT:
      return Key::withScan(keys::kRight);
    case KEY_SHOME:
      return Key::withScan(keys::kHome);
    case KEY_SEND:
      return Key::withScan(keys::kEnd);
    case KEY_SPREVIOUS:
      return Key::withScan(keys::kPageUp);
    case KEY_SNEXT:
      return Key::withScan(keys::kPageDown);
    case KEY_SIC:
      return Key::withScan(keys::kInsert);
    case KEY_SDC:
      return Key::withScan(keys::kDelete);
    case KEY_BACKSPACE:
      return Key::ordinary(keys::kBackspace);
    case KEY_ENTER:
      return Key::ordinary(keys::kEnter);
    // The keypad's corners and centre with Num Lock on.
    case KEY_A1:
      return Key::ordinary('7');
    case KEY_A3:
      return Key::ordinary('9');
    case KEY_B2:
      return Key::ordinary('5');
    case KEY_C1:
      return Key::ordinary('1');
    case KEY_C3:
      return Key::ordinary('3');
    default:
      return std::nullopt;
  }
}

// A key held with modifiers: an extended key takes the code of its
// variant; an ordinary one is Alt with it, or stays itself.
std::optional<Key> withModifiers(std::optional<Key> key, HeldModifiers held) {
  if (!key || !held.any()) return key;
  if (key->extended()) return Key::withScan(scanWithModifiers(key->scan, held));
  if (!held.alt) return key;
  const std::uint8_t scan = altScanOf(key->code);
  if (scan == 0) return std::nullopt;
  return Key::withScan(scan);
}

// The cursor keys and Home and End, the same in both sequence forms.
std::optional<Key> keyForCursorFinal(std::uint8_t final) {
  switch (final) {
    case 'A':
      return Key::withScan(keys::kUp);
    case 'B':
      return Key::withScan(keys::kDown);
    case 'C':
      return Key::withScan(keys::kRight);
    case 'D':
      return Key::withScan(keys::kLeft);
    case 'H':
      return Key::withScan(keys::kHome);
    case 'F':
      return Key::withScan(keys::kEnd);
    default:
      return std::nullopt;
  }
}

std::optional<Key> keyForTildeNumber(int number) {
  switch (number) {
    case 1:
    case 7:
      return Key::withScan(keys::kHome);
    case 2:
      return Key::withScan(keys::kInsert);
    case 3:
      return Key::withScan(keys::kDelete);
    case 4:
    case 8:
      return Key::withScan(keys::kEnd);
    case 5:
      return Key::withScan(keys::kPageUp);
    case 6:
      return Key::withScan(keys::kPageDown);
    case 23:
      return Key::withScan(keys::kF11);
    case 24:
      return Key::withScan(keys::kF12);
    default:
      break;
  }
  if (number >= 11 && number <= 15) return Key::withScan(functionKeyScan(number - 11));
  if (number >= 17 && number <= 21) return Key::withScan(functionKeyScan(5 + (number - 17)));
  return std::nullopt;
}

// F1 to F4 as the final byte of a sequence with modifiers.
std::optional<Key> keyForFunctionFinal(std::uint8_t final) {
  if (final >= 'P' && final <= 'S') return Key::withScan(functionKeyScan(final - 'P'));
  return std::nullopt;
}

// The keypad in application mode with Num Lock on.
std::optional<Key> keyForKeypadFinal(std::uint8_t final) {
  if (final >= 'p' && final <= 'y')
    return Key::ordinary(static_cast<std::uint8_t>('0' + (final - 'p')));
  if (std::optional<Key> key = keyForFunctionFinal(final)) return key;
  switch (final) {
    case 'M':
      return Key::ordinary(keys::kEnter);
    case 'k':
      return Key::ordinary('+');
    case 'm':
      return Key::ordinary('-');
    case 'j':
      return Key::ordinary('*');
    case 'o':
      return Key::ordinary('/');
    case 'n':
      return Key::ordinary('.');
    case 'l':
      return Key::ordinary(',');
    case 'X':
      return Key::ordinary('=');
    default:
      return keyForCursorFinal(final);
  }
}

bool isParameterByte(int input) { return input >= 0x20 && input <= 0x3F; }
bool isFinalByte(int input) { return input >= 0x40 && input <= 0x7E; }

void push(std::deque<Key>& keys, std::optional<Key> key) {
  if (key) keys.push_back(*key);
}

void pushAlt(std::uint8_t character, std::deque<Key>& keys) {
  // Alt with a character no key of the original keyboard types is no key.
  if (const std::uint8_t scan = altScanOf(character); scan != 0) {
    keys.push_back(Key::withScan(scan));
  }
}

}  // namespace

void KeyDecoder::feed(int input, std::deque<Key>& keys) {
  if (input < 0) return;
  const bool pasted = inPaste_;
  const std::size_t first = keys.size();
  feedUnit(input, keys);
  if (pasted) {
    for (std::size_t i = first; i < keys.size(); ++i) keys[i].pasted = true;
  }
}

void KeyDecoder::feedUnit(int input, std::deque<Key>& keys) {
  switch (state_) {
    case State::kGround:
      feedGround(input, keys);
      return;
    case State::kEscape:
      if (input == '[' || input == 'O') {
        state_ = input == '[' ? State::kControlSequence : State::kKeypadSequence;
        parameters_.clear();
        return;
      }
      state_ = State::kGround;
      // A second Esc begins anew; inside a paste an Esc is text.
      if (input == kEscape || inPaste_) {
        keys.push_back(Key::ordinary(keys::kEscape));
        feedGround(input, keys);
        return;
      }
      feedAfterAlt(input, keys);
      return;
    case State::kControlSequence:
    case State::kKeypadSequence:
      if (state_ == State::kKeypadSequence ? (input >= '0' && input <= ';')
                                           : isParameterByte(input)) {
        // An overlong list is kept overlong, so that it matches nothing.
        if (parameters_.size() <= kMaxParameters) parameters_ += static_cast<char>(input);
        return;
      }
      if (isFinalByte(input)) {
        auto final = static_cast<std::uint8_t>(input);
        if (state_ == State::kControlSequence) {
          finishControlSequence(final, keys);
        } else {
          finishKeypadSequence(final, keys);
        }
        state_ = State::kGround;
        return;
      }
      // Not a sequence after all: Alt with a bracket or an O typed quickly
      // is a key; a broken sequence with parameters is dropped.
      restoreIntroducer(keys);
      state_ = State::kGround;
      feedGround(input, keys);
      return;
  }
}

void KeyDecoder::endOfInput(std::deque<Key>& keys) {
  if (inPaste_) return;
  if (state_ == State::kEscape) keys.push_back(Key::ordinary(keys::kEscape));
  restoreIntroducer(keys);
  state_ = State::kGround;
}

void KeyDecoder::endPaste(std::deque<Key>& keys) {
  if (!inPaste_) return;
  const std::size_t first = keys.size();
  // What the paste left unfinished is text of it.
  if (state_ == State::kEscape) keys.push_back(Key::ordinary(keys::kEscape));
  restoreIntroducer(keys);
  state_ = State::kGround;
  inPaste_ = false;
  for (std::size_t i = first; i < keys.size(); ++i) keys[i].pasted = true;
}

void KeyDecoder::restoreIntroducer(std::deque<Key>& keys) const {
  if (state_ != State::kControlSequence && state_ != State::kKeypadSequence) return;
  if (!parameters_.empty()) return;
  const char introducer = state_ == State::kControlSequence ? '[' : 'O';
  if (inPaste_) {
    keys.push_back(Key::ordinary(keys::kEscape));
    keys.push_back(Key::ordinary(static_cast<std::uint8_t>(introducer)));
  } else {
    pushAlt(static_cast<std::uint8_t>(introducer), keys);
  }
}

void KeyDecoder::feedAfterAlt(int input, std::deque<Key>& keys) {
  if (input > 0xFF) {
    continuationBytes_ = 0;
    push(keys, withModifiers(keyForLibraryCode(input), HeldModifiers{false, true, false}));
    return;
  }
  auto byte = static_cast<std::uint8_t>(input);
  if (byte >= 0x80) {
    continuationBytes_ = 0;
    altPending_ = true;
    feedUtf8(byte, keys);
    if (continuationBytes_ == 0) altPending_ = false;
    return;
  }
  pushAlt(byte, keys);
}

void KeyDecoder::feedGround(int input, std::deque<Key>& keys) {
  if (input > 0xFF) {
    continuationBytes_ = 0;
    altPending_ = false;
    push(keys, keyForLibraryCode(input));
    return;
  }
  auto byte = static_cast<std::uint8_t>(input);
  if (continuationBytes_ > 0) {
    if (byte >= lowestNext_ && byte <= highestNext_) {
      feedUtf8(byte, keys);
      return;
    }
    continuationBytes_ = 0;  // a broken character is dropped
    altPending_ = false;
  }
  if (byte < 0x80) {
    switch (byte) {
      case 0:
        return;  // no key of its own: code 0 means an extended key
      case 10:
        keys.push_back(Key::ordinary(keys::kEnter));
        return;
      case 127:
        keys.push_back(Key::ordinary(keys::kBackspace));
        return;
      case kEscape:
        state_ = State::kEscape;
        return;
      default:
        keys.push_back(Key::ordinary(byte));
        return;
    }
  }
  feedUtf8(byte, keys);
}

void KeyDecoder::feedUtf8(std::uint8_t byte, std::deque<Key>& keys) {
  if (continuationBytes_ > 0) {
    pending_ = (pending_ << 6) | (byte & 0x3F);
    lowestNext_ = 0x80;
    highestNext_ = 0xBF;
    if (--continuationBytes_ == 0) {
      // Only characters outside ASCII come here; ASCII never takes two bytes.
      std::optional<std::uint8_t> code = unicodeToCp437(pending_);
      if (altPending_) {
        altPending_ = false;
        if (code) pushAlt(*code, keys);
      } else if (code && *code >= 0x80) {
        keys.push_back(Key::ordinary(*code));
      }
    }
    return;
  }
  // Lead bytes, with the range of the byte after them that rules out
  // overlong forms, surrogates and values beyond U+10FFFF.
  lowestNext_ = 0x80;
  highestNext_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    pending_ = byte & 0x1F;
    continuationBytes_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    pending_ = byte & 0x0F;
    continuationBytes_ = 2;
    if (byte == 0xE0) lowestNext_ = 0xA0;
    if (byte == 0xED) highestNext_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    pending_ = byte & 0x07;
    continuationBytes_ = 3;
    if (byte == 0xF0) lowestNext_ = 0x90;
    if (byte == 0xF4) highestNext_ = 0x8F;
  }
  // Any other byte cannot begin a character and is dropped.
}

void KeyDecoder::finishControlSequence(std::uint8_t final, std::deque<Key>& keys) {
  // Only plain numbers separated by ';' name keys: the key's number, then
  // the modifiers held with it.
  int numbers[2] = {0, 1};
  int index = 0;
  bool seenDigit[2] = {false, false};
  for (char c : parameters_) {
    if (c == ';') {
      if (++index > 1) return;
    } else if (c >= '0' && c <= '9') {
      if (!seenDigit[index]) numbers[index] = 0;
      seenDigit[index] = true;
      numbers[index] = numbers[index] * 10 + (c - '0');
      if (numbers[index] > 1000) return;
    } else {
      return;
    }
  }
  HeldModifiers held;
  if (!modifiersOfParameter(numbers[1], held)) return;
  if (final == '~') {
    if (index == 0 && (numbers[0] == kPasteStart || numbers[0] == kPasteEnd)) {
      inPaste_ = numbers[0] == kPasteStart;
      return;
    }
    push(keys, withModifiers(keyForTildeNumber(numbers[0]), held));
  } else if (numbers[0] <= 1) {
    std::optional<Key> key = keyForCursorFinal(final);
    // F1 to F4 come in this form only with modifiers.
    if (!key && index == 1) key = keyForFunctionFinal(final);
    push(keys, withModifiers(key, held));
  }
}

void KeyDecoder::finishKeypadSequence(std::uint8_t final, std::deque<Key>& keys) {
  // No parameters, or the modifiers alone, or 1 and the modifiers.
  HeldModifiers held;
  if (!parameters_.empty()) {
    std::string_view modifiers = parameters_;
    if (modifiers.starts_with("1;")) modifiers.remove_prefix(2);
    if (modifiers.empty() || modifiers.size() > 2 ||
        modifiers.find_first_not_of("0123456789") != std::string_view::npos ||
        !modifiersOfParameter(std::stoi(std::string(modifiers)), held)) {
      return;
    }
  }
  std::optional<Key> key = keyForKeypadFinal(final);
  if (key) {
    push(keys, withModifiers(key, held));
  } else if (parameters_.empty()) {
    // Alt+O, then a word typed quickly ("OLIVETTI").
    restoreIntroducer(keys);
    keys.push_back(Key::ordinary(final));
  }
}

}  // namespace morfeta
