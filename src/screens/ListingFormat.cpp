#include "screens/ListingFormat.h"

#include <cmath>

namespace morfeta {

std::string listingNumberField(std::int64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() > 4) return "%" + digits + " ";
  return std::string(4 - digits.size(), ' ') + digits + " ";
}

std::optional<std::int64_t> roundedBound(double typed, std::int64_t lowest, std::int64_t highest) {
  // Compared as real numbers first, so a huge value (1E30) is refused
  // rather than converted.
  const double rounded = std::nearbyint(typed);
  if (!(rounded >= static_cast<double>(lowest) && rounded <= static_cast<double>(highest))) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(rounded);
}

}  // namespace morfeta
