#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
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

// `size` bytes of address space in which every `window` bytes are the same
// `window` bytes of memory, so that a text of gigabytes costs one window.
class AliasedRegion {
 public:
  AliasedRegion(size_t size, size_t window) : mSize(size) {
    mFd = memfd_create("kvril-hex", 0);
    if (mFd < 0 || ftruncate(mFd, static_cast<off_t>(window)) != 0) return;
    void* base = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return;
    mBase = static_cast<char*>(base);
    for (size_t off = 0; off < size; off += window) {
      if (mmap(mBase + off, window, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, mFd, 0) == MAP_FAILED) {
        munmap(mBase, mSize);
        mBase = nullptr;
        return;
      }
    }
  }
  ~AliasedRegion() {
    if (mBase != nullptr) munmap(mBase, mSize);
    if (mFd >= 0) close(mFd);
  }
  char* get() const { return mBase; }

 private:
  size_t mSize;
  int mFd = -1;
  char* mBase = nullptr;
};

// 2^30 bytes make a text of 2^31 digits, one past what an int indexes.
TEST(HexText, TextBeyondTheIntRangeIsWrittenToItsEnd) {
  constexpr size_t kWindow = size_t{1} << 20;
  constexpr size_t kByteCount = size_t{1} << 30;
  AliasedRegion bytes(kByteCount, kWindow);
  AliasedRegion text(2 * kByteCount + kWindow, kWindow);
  ASSERT_NE(bytes.get(), nullptr);
  ASSERT_NE(text.get(), nullptr);
  for (size_t i = 0; i < kWindow; ++i) bytes.get()[i] = static_cast<char>(i * 7 + 3);
  bytes.get()[kWindow - 1] = static_cast<char>(0xC5);  // also the last of the 2^30 bytes

  KvrHexToStr(text.get(), bytes.get(), static_cast<int>(kByteCount));
  const char* end = text.get() + 2 * kByteCount;
  EXPECT_EQ(std::string(end - 2, 2), "C5");
  EXPECT_EQ(end[0], '\0');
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
