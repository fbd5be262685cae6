#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "formats/AtoiText.h"

namespace {

// Every text gives the value that the platform's atoi gives: strtol's 64-bit
// result, saturated at the ends of long, cut to its low 32 bits.
TEST(AtoiText, MatchesStrtolCutToInt) {
  struct Case {
    const char* text;
    int expected;
  };
  const std::vector<Case> cases = {
      // in range
      {"0", 0},
      {"42", 42},
      {"-17", -17},
      {"+8", 8},
      {"-0", 0},
      {"007", 7},
      {"000000000000000000000000042", 42},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      // beyond int: the low 32 bits
      {"2147483648", INT_MIN},
      {"-2147483649", INT_MAX},
      {"4294967295", -1},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-4294967295", 1},
      {"99999999999", 1215752191},
      {"-99999999999", -1215752191},
      // at and beyond long: LONG_MAX and LONG_MIN, then their low 32 bits
      {"9223372036854775806", -2},
      {"9223372036854775807", -1},
      {"9223372036854775808", -1},
      {"18446744073709551617", -1},
      {"99999999999999999999999", -1},
      {"-9223372036854775807", 1},
      {"-9223372036854775808", 0},
      {"-9223372036854775809", 0},
      {"-99999999999999999999999", 0},
      // white space, signs, junk
      {" \t\n\v\f\r12", 12},
      {"  -3", -3},
      {"- 3", 0},
      {"+-3", 0},
      {" +", 0},
      {"", 0},
      {"abc", 0},
      {"12abc", 12},
      {"1 2", 1},
      {"0x1F", 0},
      {"\xA0" "5", 0},
      {"\xFF", 0},
      {"9\xFF", 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kvril::AtoiText(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(kvril::AtoiText(c.text), static_cast<int>(std::strtol(c.text, nullptr, 10))) << '"' << c.text << '"';
  }
}

}  // namespace
