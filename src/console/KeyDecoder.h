#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "console/Key.h"

namespace morfeta {

// Turns terminal input into the program's keys. Input comes one unit at a
// time as the terminal library hands it over: a byte (0 to 255) or one of
// the library's key codes (256 and above) for the keys it recognised.
// UTF-8 characters become their code page 437 codes; escape sequences the
// library left undecoded (keypad keys, keys missing from the terminal
// description) are decoded here; anything without a meaning for the
// program is dropped. No input can make the decoder fail or wait.
class KeyDecoder {
 public:
  // Decodes `input` and appends the keys it completes to `keys`.
  void feed(int input, std::deque<Key>& keys);
  // No further input is waiting: a lone Esc is the Esc key, and an
  // unfinished escape sequence is dropped.
  void endOfInput(std::deque<Key>& keys);

 private:
  enum class State { kGround, kEscape, kControlSequence, kKeypadSequence };

  void feedGround(int input, std::deque<Key>& keys);
  void feedUtf8(std::uint8_t byte, std::deque<Key>& keys);
  void finishControlSequence(std::uint8_t final, std::deque<Key>& keys);
  void finishKeypadSequence(std::uint8_t final, std::deque<Key>& keys);
  // Gives back Esc and '[' or 'O' as keys when they began no sequence.
  void restoreIntroducer(std::deque<Key>& keys) const;

  State state_ = State::kGround;
  std::string parameters_;  // of the escape sequence being read
  char32_t pending_ = 0;    // UTF-8 character being assembled
  int continuationBytes_ = 0;
  std::uint8_t lowestNext_ = 0x80;  // range of the next continuation byte
  std::uint8_t highestNext_ = 0xBF;
};

}  // namespace morfeta
