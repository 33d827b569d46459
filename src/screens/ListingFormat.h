#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace morfeta {

// The number in front of each listed note: right-aligned in four places and
// a blank; a wider number in full after a "%".
std::string listingNumberField(std::int64_t number);

// A typed bound rounded to the nearest record number (halves to the even
// one), or nothing when that number lies outside `lowest`..`highest`.
std::optional<std::int64_t> roundedBound(double typed, std::int64_t lowest, std::int64_t highest);

}  // namespace morfeta
