/*
 * Checks the host's bounded memory and string functions by two things: the returned code and what
 * is left in the destination. Where a code ends in AND_RESET the destination has been changed
 * despite the failure, so the cases look at its content as well.
 */
#include <gtest/gtest.h>
#include <securec.h>

#include <cstring>
#include <string>

namespace {

TEST(HostSecurec, MemsetBounds) {
  char buf[8];
  EXPECT_EQ(memset_s(buf, sizeof(buf), 'a', 8), EOK);
  EXPECT_EQ(std::string(buf, 8), "aaaaaaaa");
  EXPECT_EQ(memset_s(buf, sizeof(buf), 'b', 9), SECUREC_ERANGE_AND_RESET);
  EXPECT_EQ(std::string(buf, 8), "bbbbbbbb");  // filled up to the bound
  EXPECT_EQ(memset_s(buf, 0, 'c', 0), SECUREC_ERANGE);
  EXPECT_EQ(memset_s(nullptr, 8, 'c', 1), SECUREC_EINVAL);
  EXPECT_EQ(buf[0], 'b');
}

TEST(HostSecurec, MemcpyBoundsAndOverlap) {
  char dst[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(memcpy_s(dst, sizeof(dst), "abcd", 4), EOK);
  EXPECT_EQ(std::string(dst, 4), "abcd");
  // Five bytes do not fit in four, so nothing is copied and the whole destination is zeroed.
  EXPECT_EQ(memcpy_s(dst, sizeof(dst), "abcde", 5), SECUREC_ERANGE_AND_RESET);
  EXPECT_EQ(std::string(dst, 4), std::string(4, '\0'));
  EXPECT_EQ(memcpy_s(dst, sizeof(dst), nullptr, 1), SECUREC_EINVAL_AND_RESET);
  char ov[8] = "abcdefg";
  // Source bytes 0 to 3 and target bytes 1 to 4 share three bytes, which counts as an error.
  EXPECT_EQ(memcpy_s(ov + 1, 7, ov, 4), SECUREC_EOVERLAP_AND_RESET);
  EXPECT_EQ(memcpy_s(ov, 0, "a", 1), SECUREC_ERANGE);
}

TEST(HostSecurec, StrncpyCopiesOrEmpties) {
  char dst[4] = "zz";
  EXPECT_EQ(strncpy_s(dst, sizeof(dst), "abc", 3), EOK);
  EXPECT_STREQ(dst, "abc");
  // Four characters need five bytes with the terminator, so the copy fails and leaves an empty
  // string.
  EXPECT_EQ(strncpy_s(dst, sizeof(dst), "abcd", 4), SECUREC_ERANGE_AND_RESET);
  EXPECT_STREQ(dst, "");
  EXPECT_EQ(strncpy_s(dst, sizeof(dst), "abcdef", 2), EOK);  // count limits the copy
  EXPECT_STREQ(dst, "ab");
  EXPECT_EQ(strncpy_s(dst, sizeof(dst), nullptr, 1), SECUREC_EINVAL_AND_RESET);
  EXPECT_STREQ(dst, "");
  // An unterminated source is read no further than count.
  const char field[4] = {'w', 'x', 'y', 'z'};
  EXPECT_EQ(strncpy_s(dst, sizeof(dst), field, sizeof(field)), SECUREC_ERANGE_AND_RESET);
  EXPECT_EQ(strncpy_s(nullptr, 4, "a", 1), SECUREC_EINVAL);
  EXPECT_EQ(strncpy_s(dst, 0, "a", 1), SECUREC_ERANGE);
}

TEST(HostSecurec, StrncatAppendsOrEmpties) {
  char dst[6] = "ab";
  EXPECT_EQ(strncat_s(dst, sizeof(dst), "cd", 2), EOK);
  EXPECT_STREQ(dst, "abcd");
  EXPECT_EQ(strncat_s(dst, sizeof(dst), "xyz", 1), EOK);  // cut to count
  EXPECT_STREQ(dst, "abcdx");
  // "abcdx" and its terminator already fill the 6 bytes, so one more character empties the string.
  EXPECT_EQ(strncat_s(dst, sizeof(dst), "y", 1), SECUREC_ERANGE_AND_RESET);
  EXPECT_STREQ(dst, "");
  char unterminated[2] = {'a', 'b'};
  // With no terminator inside the bound there is no end to append to, so even an empty source
  // fails.
  EXPECT_EQ(strncat_s(unterminated, sizeof(unterminated), "", 0), SECUREC_EINVAL_AND_RESET);
  EXPECT_EQ(unterminated[0], '\0');
}

TEST(HostSecurec, SnprintfFailsRatherThanShortens) {
  char buf[8];
  EXPECT_EQ(snprintf_s(buf, sizeof(buf), sizeof(buf) - 1, "%s/%d", "ab", 123), 6);
  EXPECT_STREQ(buf, "ab/123");
  EXPECT_EQ(snprintf_s(buf, sizeof(buf), sizeof(buf) - 1, "%s", "1234567"), 7);
  // Eight characters need nine bytes. The result is -1 and an empty string, where plain snprintf
  // would leave the first seven.
  EXPECT_EQ(snprintf_s(buf, sizeof(buf), sizeof(buf) - 1, "%s", "12345678"), -1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(snprintf_s(buf, sizeof(buf), 3, "%s", "1234"), -1);  // count is the limit
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(snprintf_s(buf, sizeof(buf), 3, "%s", "123"), 3);
  EXPECT_EQ(snprintf_s(buf, 0, 0, "%s", "1"), -1);
  EXPECT_EQ(snprintf_s(nullptr, 8, 7, "%s", "1"), -1);
}

}  // namespace
