#pragma once

namespace morfeta {

// A foreground and a background among the 16 text-mode colours.
struct TextColours {
  int foreground;
  int background;
};

// The pairs several dialogues share.
inline constexpr TextColours kPlainText{7, 0};    // white on black, between dialogues
inline constexpr TextColours kBrightText{15, 0};  // bright white on black: answers and found notes
inline constexpr TextColours kYellowText{14, 0};  // yellow on black: the help page and the credits
inline constexpr TextColours kHighlight{0, 7};    // black on white: the chosen menu entry

}  // namespace morfeta
