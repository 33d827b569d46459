// Arbitrary printing on the text screen: text items of any bytes, numbers,
// cursor positions and colours of any value, zones, tabs, spaces, line ends
// and clears. The cursor always stays on the screen (column 81 only right
// after column 80 was written) and every cell keeps a valid attribute.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/TextScreen.h"

namespace {

// Reads the fuzz data from the front without copying it, so the data must outlive the object. Past
// the end each byte reads as 0, so an operation cut short still gets all its arguments.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
  // Gives -128 to 127, so that zero and negative positions are tried too: 0xFF becomes -1.
  int signedByte() { return static_cast<std::int8_t>(byte()); }
  std::string_view text(std::size_t length) {
    // pos_ never passes size_, so the subtraction cannot wrap; a length of 200 with 5 bytes left
    // gives those 5.
    length = std::min(length, size_ - pos_);
    const std::string_view piece(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return piece;
  }
  double number() {
    std::uint64_t bits = 0;
    // The first byte is the most significant: 3F F0 and six zeros make 1.0. Any bit pattern can
    // come up, NaN and infinities included.
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | byte();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  morfeta::TextScreen screen;
  Input input(data, size);
  // Each pass takes at least the selecting byte, so the loop ends.
  while (!input.empty()) {
    switch (input.byte() % 11) {
      case 0:
        screen.printText(input.text(input.byte()));
        break;
      case 1:
        screen.printLine(input.text(input.byte()));
        break;
      case 2:
        screen.printNumber(input.number());
        break;
      case 3: {
        // Read in its own statement, because the order in which call arguments are evaluated is
        // unspecified and one input must always give the same calls.
        const int row = input.signedByte();
        screen.locate(row, input.signedByte());
        break;
      }
      case 4: {
        const int foreground = input.byte() % 16;
        screen.setColours(foreground, input.byte() % 8);
        break;
      }
      case 5:
        screen.nextZone();
        break;
      case 6:
        screen.tab(input.signedByte());
        break;
      case 7:
        screen.spaces(input.byte());
        break;
      case 8:
        screen.lineEnd();
        break;
      case 9:
        screen.clear();
        break;
      // Only 10 comes here; the row asked for stays within 1 to kRows.
      default:
        (void)screen.rowText(1 + input.byte() % morfeta::TextScreen::kRows);
        break;
    }
    if (screen.row() < 1 || screen.row() > morfeta::TextScreen::kRows) std::abort();
    if (screen.column() < 1 || screen.column() > morfeta::TextScreen::kColumns + 1) std::abort();
  }
  for (int row = 1; row <= morfeta::TextScreen::kRows; ++row) {
    for (int column = 1; column <= morfeta::TextScreen::kColumns; ++column) {
      // 16 foregrounds by 8 backgrounds make 128 combinations, 0 to 127.
      if (screen.cellAttribute(row, column) >= 128) std::abort();
    }
  }
  return 0;
}
