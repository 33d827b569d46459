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
// program is dropped. An Esc that the next input follows before the
// library's escape delay ran out is Alt held with that key. Keys between
// the terminal's paste brackets come marked as pasted. No input can make
// the decoder fail or wait.
class KeyDecoder {
 public:
  // Decodes `input` and appends the keys it completes to `keys`.
  void feed(int input, std::deque<Key>& keys);
  // No further input is waiting, the escape delay included: a lone Esc is
  // the Esc key, Esc with '[' or 'O' alone is Alt with it, and an
  // unfinished escape sequence is dropped. Inside a paste nothing is
  // decided yet, as the terminal may hand a long paste over in pieces.
  void endOfInput(std::deque<Key>& keys);
  bool inPaste() const { return inPaste_; }
  // Ends a paste whose closing bracket never came.
  void endPaste(std::deque<Key>& keys);

 private:
  enum class State { kGround, kEscape, kControlSequence, kKeypadSequence };

  void feedUnit(int input, std::deque<Key>& keys);
  void feedGround(int input, std::deque<Key>& keys);
  void feedAfterAlt(int input, std::deque<Key>& keys);
  void feedUtf8(std::uint8_t byte, std::deque<Key>& keys);
  void finishControlSequence(std::uint8_t final, std::deque<Key>& keys);
  void finishKeypadSequence(std::uint8_t final, std::deque<Key>& keys);
  // Gives back Esc with '[' or 'O' as keys when they began no sequence:
  // Alt with the character, or inside a paste the two characters.
  void restoreIntroducer(std::deque<Key>& keys) const;

  State state_ = State::kGround;
  std::string parameters_;  // of the escape sequence being read
  char32_t pending_ = 0;    // UTF-8 character being assembled
  int continuationBytes_ = 0;
  std::uint8_t lowestNext_ = 0x80;  // range of the next continuation byte
  std::uint8_t highestNext_ = 0xBF;
  bool altPending_ = false;  // the character being assembled came after Esc
  bool inPaste_ = false;
};

}  // namespace morfeta
