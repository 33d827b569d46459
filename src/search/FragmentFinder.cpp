/*
 * Builds the finder of a term's runs, their length clamped between 0 and the term's size.
 */
#include "search/FragmentFinder.h"

#include <algorithm>

namespace morfeta {

TermFinder fragmentFinder(std::string_view term, int fragmentLength) {
  const std::size_t run =
      std::min(term.size(), static_cast<std::size_t>(std::max(0, fragmentLength)));
  return TermFinder::ofRuns(term, run);
}

}  // namespace morfeta
