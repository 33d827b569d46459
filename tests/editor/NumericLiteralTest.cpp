/*
 * Checks the number read from the start of a text: spaces are passed over, reading stops at the
 * first character that does not fit, and a text without a number gives 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editor/NumericLiteral.h"

namespace morfeta {
namespace {

// "&" alone means octal, as "&O" does: "&17" is 1 * 8 + 7 = 15. An exponent letter without digits
// adds nothing, so "1E" is 1.
TEST(NumericLiteral, ReadsTheNumberATextBeginsWith) {
  // clang-format off
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12},       {"  12", 12},    {"1 2", 12},     {"2.6", 2.6},   {"-7", -7},
      {"+5", 5},        {"12AB", 12},    {"ABC", 0},      {"", 0},        {"&H1F", 31},
      {"&h1f", 31},     {"&O17", 15},    {"&17", 15},     {"&H", 0},      {"1E3", 1000},
      {"1d2", 100},     {"2.5E-1", 0.25}, {"1E", 1},      {".5", 0.5},    {"-", 0},
      {"- 3", -3},      {"1.2.3", 1.2},  {"3 -4", 3},     {"*", 0},       {"000", 0},
      {"12,5", 12},     {"1E+2X", 100},  {"&H FF", 255},  {"5.", 5},      {".", 0},
      {"1E-0000000000001", 0.1}, {"1E00", 1},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(readNumericLiteral(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumericLiteral, OutOfRangeGivesHugeOrTinyValuesNotUndefinedOnes) {
  EXPECT_TRUE(std::isinf(readNumericLiteral("1E999999999999999999")));
  EXPECT_EQ(readNumericLiteral("1E-99999"), 0);
  EXPECT_TRUE(std::isinf(readNumericLiteral("-9D9999")));
  EXPECT_GT(readNumericLiteral("&H" + std::string(300, 'F')), 1e300);
  // Four hundred nines alone overflow a double, so the exponent has to count before the result is
  // formed; together they come to 1.
  EXPECT_DOUBLE_EQ(readNumericLiteral(std::string(400, '9') + "E-400"), 1.0);
}

}  // namespace
}  // namespace morfeta
