#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KvrFrame.h"
#include "LogCapture.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string HexOf(const Bytes& bytes) {
  std::string text(2 * bytes.size() + 4, '#');
  KvrHexToStr(text.data(), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
  EXPECT_EQ(text[2 * bytes.size()], '\0');
  EXPECT_EQ(text[2 * bytes.size() + 1], '#') << "wrote past the terminator";
  return text.substr(0, 2 * bytes.size());
}

// Converts text (held in a heap block of exactly its size, so that a read past
// its terminator is caught by the sanitizer build) into byteCount bytes; the
// output has one guard byte after it.
Bytes BytesOf(const std::string& text, int byteCount) {
  std::unique_ptr<char[]> exact(new char[text.size() + 1]);
  std::memcpy(exact.get(), text.c_str(), text.size() + 1);
  Bytes out(static_cast<size_t>(byteCount > 0 ? byteCount : 0) + 1, 0x55);
  KvrStrToHex(reinterpret_cast<char*>(out.data()), exact.get(), byteCount);
  EXPECT_EQ(out.back(), 0x55) << "wrote past byteCount for " << text;
  out.pop_back();
  return out;
}

TEST(HexText, BytesBecomeUpperCaseDigitsHighHalfFirst) {
  struct Case {
    Bytes bytes;
    const char* text;
  } cases[] = {
      {{0x01, 0xAB, 0xFF}, "01ABFF"},
      {{}, ""},
      {{0x00, 0x7F, 0x80, 0xFE, 0x10}, "007F80FE10"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexOf(c.bytes), c.text);
}

TEST(HexText, NoBytesWritesOnlyTheTerminator) {
  for (int count : {0, -1, -100}) {
    char text[4] = {'#', '#', '#', '#'};
    KvrHexToStr(text, "\x12", count);
    EXPECT_EQ(text[0], '\0') << count;
    EXPECT_EQ(text[1], '#') << count;
  }
}

TEST(HexText, DigitsOfEitherCaseBecomeBytes) {
  EXPECT_EQ(BytesOf("01abFF", 3), (Bytes{0x01, 0xAB, 0xFF}));
  EXPECT_EQ(BytesOf("01abFF", 2), (Bytes{0x01, 0xAB}));
  EXPECT_EQ(BytesOf("aBcDeF09", 4), (Bytes{0xAB, 0xCD, 0xEF, 0x09}));
}

TEST(HexText, EveryByteValueSurvivesTheRoundTrip) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  std::string text = HexOf(all);
  EXPECT_EQ(text.substr(0x80 * 2, 4), "8081");
  EXPECT_EQ(text.substr(0xFF * 2), "FF");
  EXPECT_EQ(BytesOf(text, 256), all);
}

TEST(HexText, NonDigitsAndMissingDigitsCountAsZero) {
  struct Case {
    const char* text;
    int byteCount;
    Bytes bytes;
  } cases[] = {
      {"G1", 1, {0x01}},
      {"zz", 1, {0x00}},
      {" 9", 1, {0x09}},
      {"\xff\x80", 1, {0x00}},
      {"1-", 1, {0x10}},
      {"ABC", 2, {0xAB, 0xC0}},                     // odd number of digits
      {"AB", 4, {0xAB, 0x00, 0x00, 0x00}},          // every byte is still written
      {"", 2, {0x00, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(BytesOf(c.text, c.byteCount), c.bytes) << c.text;
}

TEST(HexText, NoBytesAskedWritesNothing) {
  kvtest::LogCapture log;
  EXPECT_TRUE(BytesOf("0102", 0).empty());
  EXPECT_TRUE(BytesOf("0102", -5).empty());
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
