/*
 * Waits for the program to end with a nonzero status, then looks for the report on the screen,
 * dumping the terminal when a check fails.
 */
#include "support/ReportedFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace morfeta::testing {

void expectReport(Tmux& term, int number, const std::string& text, const std::string& detail) {
  const std::optional<int> status = term.waitForExit();
  ASSERT_TRUE(status.has_value()) << term.dump();
  EXPECT_NE(*status, 0);
  std::string first = " " + std::to_string(number) + " ";
  // Number 53 becomes " 53 " padded to 14 characters, then " 0 ".
  first.resize(14, ' ');
  first += " 0 ";
  const std::vector<std::string> rows = term.screen();
  const auto numbers = std::find_if(rows.begin(), rows.end(),
                                    [&](const std::string& row) { return row.starts_with(first); });
  ASSERT_NE(numbers, rows.end()) << term.dump();
  // The lines below, as written before the terminal wrapped them.
  std::string below;
  for (auto row = numbers + 1; row != rows.end(); ++row) below += *row;
  const std::string line = text + " nel modulo MORFETA  all'indirizzo ";
  ASSERT_TRUE(below.starts_with(line)) << term.dump();
  const std::size_t width = numbers->size();
  const std::size_t reportLength = line.size() + std::string("XXXX:XXXX").size();
  // Rounds up to whole rows, as the detail starts on a fresh one: 84 characters at width 80 take 2
  // rows, so it begins at offset 160. The address itself is not compared.
  const std::size_t rowsTaken = (reportLength + width - 1) / width;
  EXPECT_TRUE(below.substr(rowsTaken * width).starts_with("morfeta: " + detail)) << term.dump();
}

}  // namespace morfeta::testing
