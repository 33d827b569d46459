#pragma once
#include <cstdint>
#include <vector>

namespace morfeta {

// How many colours the terminal can show, and so how the 16 screen colours
// are drawn on it.
enum class ColourDepth {
  kNone,     // attributes only: reverse video where the background is lighter
  kEight,    // 8 colours; bright foregrounds drawn bold
  kSixteen,  // the terminal's own 16 colours
  kFull,     // 256 colours: fixed shades matching the text-mode palette
};

ColourDepth chooseColourDepth(bool hasColours, int colours, int pairs);

// One colour pair to set up in the terminal library.
struct ColourPair {
  short number;
  short foreground;
  short background;
};

// The pairs to define for `depth` (none for kNone). Pair 0, which the
// library keeps as white on black, is never redefined.
std::vector<ColourPair> colourPairs(ColourDepth depth);

// How one cell attribute (foreground + 16 x background) is drawn.
struct CellStyle {
  short pair = 0;
  bool bold = false;
  bool reverse = false;
};

CellStyle cellStyle(ColourDepth depth, std::uint8_t attribute);

}  // namespace morfeta
