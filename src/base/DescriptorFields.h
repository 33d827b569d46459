#pragma once

namespace morfeta {

// The archive's name is also its record file's name, so DOS's 8 characters.
inline constexpr int kArchiveNameWidth = 8;

// The descriptor file ends a field at a comma and quotes one in double
// quotes, so the text of a field may hold neither: the path input refuses
// them, and the path may hold a colon (A:\).
constexpr bool endsDescriptorField(char c) { return c == ',' || c == '"'; }

// What every field of the line editor refuses, and so what no name or note
// typed in a dialogue can hold: the two above and the colon.
constexpr bool isRefusedInField(char c) { return endsDescriptorField(c) || c == ':'; }

}  // namespace morfeta
