// Strict UTF-8, as JSON output and the name checks of the builders need it.
#include "Text.h"

#include <gtest/gtest.h>

#include <string>

namespace kvsim {
namespace {

TEST(Utf8, WellFormedSequencesAtTheirBounds) {
  const char* const good[] = {
      "A", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF",
      "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF",
  };
  for (const char* text : good) {
    std::string s(text);
    EXPECT_EQ(Utf8Length(s, 0), s.size()) << s;
    EXPECT_TRUE(IsUtf8(s)) << s;
  }
}

TEST(Utf8, RejectsOverlongSurrogateAndOutOfRange) {
  const char* const bad[] = {
      "\xC0\xAF",          // overlong '/'
      "\xC1\xBF",          // overlong
      "\xE0\x9F\xBF",      // overlong 3-byte
      "\xF0\x8F\xBF\xBF",  // overlong 4-byte
      "\xED\xA0\x80",      // surrogate U+D800
      "\xED\xBF\xBF",      // surrogate U+DFFF
      "\xF4\x90\x80\x80",  // U+110000
      "\xF5\x80\x80\x80",  // lead above F4
      "\xF7\xBF\xBF\xBF",
      "\xFF",
      "\x80",              // lone continuation
      "\xE2\x82",          // cut short
      "\xE2\x28\xA1",      // bad continuation
  };
  for (const char* text : bad) {
    std::string s(text);
    EXPECT_EQ(Utf8Length(s, 0), 0u) << testing::PrintToString(s);
    EXPECT_FALSE(IsUtf8("ok" + s)) << testing::PrintToString(s);
  }
}

}  // namespace
}  // namespace kvsim
