#include "search/FragmentFinder.h"

#include <algorithm>
#include <vector>

namespace morfeta {

TermFinder fragmentFinder(std::string_view term, int fragmentLength) {
  const std::size_t run =
      std::min(term.size(), static_cast<std::size_t>(std::max(0, fragmentLength)));
  std::vector<std::string_view> runs;
  for (std::size_t start = 0; start + run <= term.size(); ++start) {
    runs.push_back(term.substr(start, run));
  }
  return TermFinder(runs);
}

}  // namespace morfeta
