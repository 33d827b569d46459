#include "console/TerminalPalette.h"

#include <array>

namespace morfeta {
namespace {

// The screen numbers its colours blue first (1 blue, 4 red); terminals
// number them red first (1 red, 4 blue).
constexpr std::array<short, 8> kTerminalOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// The nearest shades of the 256-colour palette to the text-mode colours:
// a true brown for 6 and a mid grey for 7, whatever the terminal's theme
// makes of its first 16 colours.
constexpr std::array<short, 16> kFullPalette = {16,  19, 34, 37, 124, 127, 130, 248,
                                                240, 63, 83, 87, 203, 207, 227, 231};

// Perceived lightness of each screen colour, for terminals without colour.
constexpr std::array<int, 16> kLightness = {0, 1, 4, 5, 2, 3, 6, 10, 7, 8, 12, 13, 9, 11, 14, 15};

int foregroundOf(std::uint8_t attribute) { return attribute & 15; }
// A set top bit (blinking in text mode) does not change the background.
int backgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 7; }

short terminalColour(ColourDepth depth, int colour) {
  switch (depth) {
    case ColourDepth::kFull:
      return kFullPalette[colour];
    case ColourDepth::kSixteen:
      return static_cast<short>((colour & 8) + kTerminalOrder[colour & 7]);
    default:
      return kTerminalOrder[colour & 7];
  }
}

// With 8 colours there are 64 combinations and the library offers pairs 0
// to 63, pair 0 being white on black: numbering from white on black makes
// them fit.
short eightColourPair(int foreground, int background) {
  return static_cast<short>(background * 8 + (7 - (foreground & 7)));
}

short fullPair(int foreground, int background) {
  return static_cast<short>(1 + foreground + 16 * background);
}

}  // namespace

ColourDepth chooseColourDepth(bool hasColours, int colours, int pairs) {
  if (!hasColours || colours < 8) return ColourDepth::kNone;
  if (colours >= 256 && pairs > 128) return ColourDepth::kFull;
  if (colours >= 16 && pairs > 128) return ColourDepth::kSixteen;
  if (pairs >= 64) return ColourDepth::kEight;
  return ColourDepth::kNone;
}

std::vector<ColourPair> colourPairs(ColourDepth depth) {
  std::vector<ColourPair> pairs;
  if (depth == ColourDepth::kNone) return pairs;
  if (depth == ColourDepth::kEight) {
    for (int background = 0; background < 8; ++background) {
      for (int foreground = 0; foreground < 8; ++foreground) {
        short number = eightColourPair(foreground, background);
        if (number == 0) continue;
        pairs.push_back({number, kTerminalOrder[foreground], kTerminalOrder[background]});
      }
    }
    return pairs;
  }
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      pairs.push_back({fullPair(foreground, background), terminalColour(depth, foreground),
                       terminalColour(depth, background)});
    }
  }
  return pairs;
}

CellStyle cellStyle(ColourDepth depth, std::uint8_t attribute) {
  int foreground = foregroundOf(attribute);
  int background = backgroundOf(attribute);
  CellStyle style;
  switch (depth) {
    case ColourDepth::kNone:
      style.reverse = kLightness[background] > kLightness[foreground];
      style.bold = !style.reverse && foreground >= 8;
      break;
    case ColourDepth::kEight:
      style.pair = eightColourPair(foreground, background);
      style.bold = foreground >= 8;
      break;
    case ColourDepth::kSixteen:
    case ColourDepth::kFull:
      style.pair = fullPair(foreground, background);
      break;
  }
  return style;
}

}  // namespace morfeta
