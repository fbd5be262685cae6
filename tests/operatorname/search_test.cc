// The record search decodes the query once instead of composing every
// record's code. These cases hold it to the plain rule: compose "%03d%02d" or
// "%03d%03d" of each record into 8 bytes, log a record whose code does not
// fit, and compare texts; same result, same names, same log lines.
#include <android/log.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "OnsBuilder.h"
#include "operatorname/OnsLookup.h"

namespace {

using Lines = std::vector<std::pair<int, std::string>>;

// The defaults are the no-match answer: PlainRule returns an untouched Outcome on a miss, and
// Search reaches the same values from zeroed buffers, so misses compare equal in each field.
struct Outcome {
  int rc = -1;
  std::string longOns;
  std::string shortOns;
  Lines lines;
};

// Copies the record's serialized bytes into the struct, so the tests run on the binary layout.
// RecordBytes must give at least sizeof(e) bytes, or the copy reads past the string.
OnsBinEntryType Entry(const onstest::Record& r) {
  std::string bytes = onstest::RecordBytes(r);
  OnsBinEntryType e;
  std::memcpy(&e, bytes.data(), sizeof(e));
  return e;
}

// The plain rule, with snprintf.
Outcome PlainRule(const std::string& query, const std::vector<OnsBinEntryType>& entries) {
  Outcome out;
  if (entries.empty()) return out;
  // "%03d%02d" for 5 characters, "%03d%03d" for 6.
  if (query.size() != 5 && query.size() != 6) return out;
  // The query's length picks the padding of mnc: 5 characters give 2 and 6 give 3, so mcc 5 with
  // mnc 7 composes to "00507" or "005007".
  const int mncWidth = static_cast<int>(query.size()) - 3;
  const OnsBinEntryType* found = nullptr;
  for (const OnsBinEntryType& e : entries) {
    char code[32];
    int n = std::snprintf(code, sizeof(code), "%03d%0*d", e.mcc, mncWidth, e.mnc);
    // Eight bytes hold seven characters and the terminator. mcc 1234 with mnc 3456 composes to 8
    // characters, so it is logged and skipped; the wider local buffer keeps snprintf itself from
    // cutting the text.
    if (n > 7) {
      out.lines.push_back({ANDROID_LOG_ERROR, "LookupOperatorByMccMnc, snprintf_s fail\n"});
      continue;
    }
    // The first match ends the scan, so later records add no log lines even if their codes do not
    // fit.
    if (query == code) {
      found = &e;
      break;
    }
  }
  if (found == nullptr) return out;
  // A length equal to the field size means that there is no terminator. Such a name comes back
  // empty with an error line, but the lookup still ends with rc 0.
  auto copy = [&out](const char (&field)[128]) {
    size_t len = strnlen(field, sizeof(field));
    if (len < sizeof(field)) return std::string(field, len);
    out.lines.push_back({ANDROID_LOG_ERROR, "LookupOperatorByMccMnc, strncpy_s fail!\n"});
    return std::string();
  };
  // The long name goes first and both come before the success lines, because ExpectSame compares
  // the order of log lines too.
  out.longOns = copy(found->longOns);
  out.shortOns = copy(found->shortOns);
  out.lines.push_back({ANDROID_LOG_DEBUG, "lookup operator success, longOnsPtr is: " + out.longOns});
  out.lines.push_back({ANDROID_LOG_DEBUG, "lookup operator success, Add to buffer.."});
  out.rc = 0;
  return out;
}

Outcome Search(const std::string& query, const std::vector<OnsBinEntryType>& entries) {
  Outcome out;
  // Zeroed buffers make an output that the lookup leaves untouched read as an empty name.
  char longOns[128] = {};
  char shortOns[128] = {};
  kvtest::LogCapture log;
  out.rc = LookupOperatorByMccMnc(query.c_str(), static_cast<unsigned int>(entries.size()), entries.data(), longOns,
                                  shortOns);
  out.longOns = longOns;
  out.shortOns = shortOns;
  for (const kvtest::LogLine& line : log.Lines()) out.lines.push_back({line.priority, line.text});
  return out;
}

void ExpectSame(const Outcome& got, const Outcome& want, const std::string& what) {
  EXPECT_EQ(got.rc, want.rc) << what;
  EXPECT_EQ(got.longOns, want.longOns) << what;
  EXPECT_EQ(got.shortOns, want.shortOns) << what;
  EXPECT_EQ(got.lines, want.lines) << what;
}

// Pins signs and widths at their edges. For mcc -100 and mnc 5 the query "-10005" has 6
// characters, so mnc is padded to 3 digits and the code is "-100005": no match. For mcc -99 the
// query "-9905" has 5 characters and matches.
TEST(OnsSearch, OddCodes) {
  struct Case {
    int32_t mcc;
    int32_t mnc;
    const char* query;
    bool found;
  } cases[] = {
      {5, 7, "00507", true},       {5, 7, "005007", true},     {5, 7, "5007", false},
      {5, 7, " 0507", false},      {5, 7, "+0507", false},     {5, 7, "0050007", false},
      {-1, 1, "-0101", true},      {1, -1, "001-1", true},     {1, -1, "001-01", true},
      {-99, 5, "-9905", true},     {-100, 5, "-10005", false}, {0, 0, "-0000", false},
      {1234, 5, "123405", false},  {1234, 5, "12345", false},  {1, 100, "00100", false},
      {1, 100, "001100", true},    {999, 99, "99999", true},   {999, 999, "999999", true},
      {INT_MIN, 0, "00000", false}, {12, 3456, "012345", false},
  };
  for (const Case& c : cases) {
    std::vector<OnsBinEntryType> entries = {Entry({c.mcc, c.mnc, "s", "l"})};
    Outcome got = Search(c.query, entries);
    // The answer is also written out in the table, so a mistake shared by the search and PlainRule
    // would still show.
    EXPECT_EQ(got.rc == 0, c.found) << c.mcc << "/" << c.mnc << " " << c.query;
    ExpectSame(got, PlainRule(c.query, entries), c.query);
  }
}

// The entry would match "00101", so -1 shows that the count of 0 decides, not the pointer.
TEST(OnsSearch, NoRecordsNoMatch) {
  OnsBinEntryType e = Entry({1, 1, "s", "l"});
  kvtest::LogCapture log;
  char longOns[128] = {};
  char shortOns[128] = {};
  EXPECT_EQ(LookupOperatorByMccMnc("00101", 0, &e, longOns, shortOns), -1);
  EXPECT_TRUE(log.Lines().empty());
}

// About half of the values are 0 to 999, a quarter come from a pool of values near changes of sign
// and printed width, and a quarter are arbitrary 32-bit values, which often give codes too long
// for 8 bytes.
int32_t RandomField(std::mt19937& rng) {
  static const int32_t kPool[] = {0,     1,      5,     9,      10,     46,      99,      100,   460,
                                  999,   1000,   1234,  9999,   10000,  99999,   123456,  INT_MAX,
                                  -1,    -5,     -9,    -10,    -99,    -100,    -999,    -1000,
                                  -9999, -10000, INT_MIN, 1000000, -123456};
  switch (rng() % 4) {
    case 0:
      return kPool[rng() % (sizeof(kPool) / sizeof(kPool[0]))];
    case 1:
      return static_cast<int32_t>(rng());
    default:
      return static_cast<int32_t>(rng() % 1000);
  }
}

std::string RandomName(std::mt19937& rng) {
  // About one name in six has 128 characters, as many as the field, which leaves no room for a
  // terminator. Character values start at 1, so no NUL ends a name early.
  size_t len = rng() % 6 == 0 ? 128 : rng() % 128;
  std::string name;
  for (size_t i = 0; i < len; ++i) name.push_back(static_cast<char>(1 + rng() % 255));
  return name;
}

std::string RandomText(std::mt19937& rng, const std::string& alphabet, size_t minLen, size_t maxLen) {
  size_t len = minLen + rng() % (maxLen - minLen + 1);
  std::string text;
  for (size_t i = 0; i < len; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
  return text;
}

// Kinds 0 to 4 use the code of a real record, since random text would rarely match; kind 4 then
// overwrites one character with a digit. Kinds 5 to 7 stay near the valid lengths, 8 and 9 bring
// in odd characters. Without entries, kinds 0 to 4 fall through to the digit text.
std::string RandomQuery(std::mt19937& rng, const std::vector<OnsBinEntryType>& entries) {
  unsigned int kind = rng() % 10;
  if (kind < 5 && !entries.empty()) {
    const OnsBinEntryType& e = entries[rng() % entries.size()];
    char code[32];
    std::snprintf(code, sizeof(code), rng() % 2 ? "%03d%02d" : "%03d%03d", e.mcc, e.mnc);
    std::string query = code;
    if (kind == 4 && !query.empty()) query[rng() % query.size()] = static_cast<char>('0' + rng() % 10);
    return query;
  }
  if (kind < 8) return RandomText(rng, "0123456789-", 4, 7);
  return RandomText(rng, "0123456789-+ aZ\x80", 0, 8);
}

TEST(OnsSearch, SameAnswersAsComposingEveryCode) {
  std::mt19937 rng(20240611);
  int matches = 0;
  int failedCodes = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    std::vector<OnsBinEntryType> entries;
    size_t count = rng() % 25;
    for (size_t i = 0; i < count; ++i) {
      // A braced list is evaluated left to right, so the fixed seed gives the same records
      // whatever the compiler.
      entries.push_back(Entry({RandomField(rng), RandomField(rng), RandomName(rng), RandomName(rng)}));
    }
    for (int q = 0; q < 4; ++q) {
      std::string query = RandomQuery(rng, entries);
      Outcome want = PlainRule(query, entries);
      // Both counters come from the plain rule, so they measure what the generator reaches,
      // whatever the search answers.
      matches += want.rc == 0;
      for (const auto& line : want.lines) failedCodes += line.second == "LookupOperatorByMccMnc, snprintf_s fail\n";
      ExpectSame(Search(query, entries), want, "trial " + std::to_string(trial) + " query '" + query + "'");
      if (HasFailure()) return;
    }
  }
  // The cases must reach both matches and codes that do not fit.
  EXPECT_GT(matches, 1000);
  EXPECT_GT(failedCodes, 1000);
}

}  // namespace
