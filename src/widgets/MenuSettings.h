#pragma once
#include <array>
#include <span>
#include <string>

namespace morfeta {

struct MenuEntry {
  const char* caption;
  const char* helpLine;
};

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

  // Entries 1 to entries.size(), and the entry count with them.
  void setEntries(std::span<const MenuEntry> entries) {
    entryCount = static_cast<int>(entries.size());
    for (int i = 1; i <= entryCount; ++i) {
      captions[i] = entries[i - 1].caption;
      helpLines[i] = entries[i - 1].helpLine;
    }
  }
};

}  // namespace morfeta
