#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace morfeta {

// The entry a found note gets: its position as four digits, a blank, and
// the text it was examined in.
std::string foundEntry(std::int64_t position, std::string_view examined);
// The same into `entry`, whose room is kept for the next one.
void writeFoundEntry(std::int64_t position, std::string_view examined, std::string& entry);

// The number and its blank that open every entry.
inline constexpr std::size_t kEntryNumberWidth = 5;

}  // namespace morfeta
