#pragma once
#include <array>
#include <string>

namespace morfeta {

// The shared inputs and result of the box menu. Each caller fills it just
// before a call; captions beyond the entry count keep what an earlier menu
// left and are never shown.
struct MenuSettings {
  static constexpr int kSlots = 100;
  int screenWidth = 80;
  int boxWidth = 0;
  int boxColour = 0;
  int entryCount = 0;
  std::array<std::string, kSlots> captions{};
  std::array<std::string, kSlots> helpLines{};
  int choice = 0;  // 1 to entryCount, or 0 for Esc
};

}  // namespace morfeta
