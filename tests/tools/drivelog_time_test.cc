// The times of drive logs: a date names a day its month has (leap years
// counted), any instant, before 1970 too, and a bad one is an error at its
// file and line.
#include <gtest/gtest.h>

#include <string>

#include "DriveLog.h"
#include "Error.h"

namespace kvsim {
namespace {

constexpr long long kDayMs = 86400000;

// The fixed place "log.csv:7" is what the expected error messages begin with. When the parse
// throws, the caller's clock flag is left as it was.
long long Read(const std::string& text, bool* clock = nullptr) {
  bool isClock = false;
  long long ms = ParseLogTime(text, &isClock, "log.csv:7");
  if (clock != nullptr) *clock = isClock;
  return ms;
}

TEST(DriveLogTime, ADayBeyondItsMonthIsRefusedAtItsLine) {
  // 1900 divides by 100 but not by 400, so its February has 28 days, while that of 2024 has 29.
  // The message repeats the month with the separator the log used, "2024.04" or "2024-04".
  struct Case {
    const char* text;
    const char* message;
  } const cases[] = {
      {"2024-02-30T00:00:00Z", "log.csv:7: bad date '2024-02-30T00:00:00Z': 2024-02 has 29 days"},
      {"2023-02-29 12:00:00", "log.csv:7: bad date '2023-02-29 12:00:00': 2023-02 has 28 days"},
      {"1900-02-29T00:00:00", "log.csv:7: bad date '1900-02-29T00:00:00': 1900-02 has 28 days"},
      {"2024.04.31_10.00.00", "log.csv:7: bad date '2024.04.31_10.00.00': 2024.04 has 30 days"},
      {"2024-11-31T08:00:00+02:00", "log.csv:7: bad date '2024-11-31T08:00:00+02:00': 2024-11 has 30 days"},
  };
  for (const Case& c : cases) {
    try {
      Read(c.text);
      // Reached only when no exception was thrown; the failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const ToolError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(DriveLogTime, TheLastDayOfEachMonthIsTheDayBeforeTheFirstOfTheNext) {
  // 2000 divides by 400 and so is a leap year, unlike 1900.
  const char* const pairs[][2] = {
      {"2024-02-29T00:00:00Z", "2024-03-01T00:00:00Z"}, {"2000-02-29T00:00:00Z", "2000-03-01T00:00:00Z"},
      {"2023-02-28T00:00:00Z", "2023-03-01T00:00:00Z"}, {"2024-04-30T00:00:00Z", "2024-05-01T00:00:00Z"},
      {"2024-12-31T00:00:00Z", "2025-01-01T00:00:00Z"}, {"2024.01.31_00.00.00", "2024.02.01_00.00.00"},
  };
  for (const auto& pair : pairs) EXPECT_EQ(Read(pair[1]) - Read(pair[0]), kDayMs) << pair[0];
}

TEST(DriveLogTime, InstantsBefore1970AreDates) {
  bool clock = false;
  EXPECT_EQ(Read("1969-12-31T23:59:59Z", &clock), -1000);
  EXPECT_TRUE(clock);
  // Half past midnight at +01:00 is 23:30 UTC the day before, 30 minutes short of 1970: -1800000
  // ms.
  EXPECT_EQ(Read("1970-01-01T00:30:00+01:00", &clock), -1800000);
  EXPECT_TRUE(clock);
  EXPECT_EQ(Read("1969.12.31_23.59.58", &clock), -2000);
  EXPECT_TRUE(clock);
  // The fraction counts forward in time even when the instant is negative: -1000 + 250 = -750.
  EXPECT_EQ(Read("1969-12-31T23:59:59.250Z"), -750);
  EXPECT_EQ(FormatClock(Read("1969-07-20T20:17:40Z")), "1969-07-20 20:17:40");
  EXPECT_EQ(FormatClock(Read("0001-01-01 00:00:00")), "0001-01-01 00:00:00");
}

TEST(DriveLogTime, WindowTimesOnAClockBefore1970) {
  long long start = Read("1969-12-31T23:00:00Z");
  // Results are offsets from the start, not instants. The start is -3600000, and 23:30 comes 30
  // minutes after it.
  EXPECT_EQ(ParseWindowTime("23:30", start, "from"), 1800000);
  // The first 22:00 at or after the start is the next day's.
  EXPECT_EQ(ParseWindowTime("22:00", start, "from"), 23 * 3600000LL);
  EXPECT_EQ(ParseWindowTime("1970-01-01T00:00:00Z", start, "to"), 3600000);
  // Without a starting clock, a bare number is read as seconds.
  EXPECT_EQ(ParseWindowTime("90", std::nullopt, "to"), 90000);
}

TEST(DriveLogTime, AZoneBeyondAnHourOfTheDayIsNoDate) {
  // One step past the largest zone parts, 23 hours and 59 minutes.
  for (const char* text : {"2024-05-01T10:00:00+24:00", "2024-05-01T10:00:00+01:60"}) {
    EXPECT_THROW(Read(text), ToolError) << text;
  }
}

}  // namespace
}  // namespace kvsim
