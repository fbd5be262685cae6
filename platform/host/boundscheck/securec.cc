// Host implementation of the bounds-checked memory and string functions.
#include <securec.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Compares the half-open ranges [a, a + aLen) and [b, b + bLen) as integers. Buffers that merely
// touch pass: with 4 bytes at 100 and 4 at 104, 104 < 104 is false.
bool Overlaps(const void* a, size_t aLen, const void* b, size_t bLen) {
  auto x = reinterpret_cast<uintptr_t>(a);
  auto y = reinterpret_cast<uintptr_t>(b);
  return (x < y + bLen) && (y < x + aLen);
}

bool BadStringDest(const char* dest, size_t destMax) {
  return dest == nullptr || destMax == 0 || destMax > SECUREC_STRING_MAX_LEN;
}

// Meant for a destination that BadStringDest refused. The size is judged first, so a null pointer
// with size 0 gives SECUREC_ERANGE.
errno_t StringDestError(const char* dest, size_t destMax) {
  return (destMax == 0 || destMax > SECUREC_STRING_MAX_LEN) ? SECUREC_ERANGE
                                                            : (dest == nullptr ? SECUREC_EINVAL : EOK);
}

}  // namespace

extern "C" errno_t memset_s(void* dest, size_t destMax, int c, size_t count) {
  if (destMax == 0 || destMax > SECUREC_MEM_MAX_LEN) return SECUREC_ERANGE;
  if (dest == nullptr) return SECUREC_EINVAL;
  if (count > destMax) {
    std::memset(dest, c, destMax);
    return SECUREC_ERANGE_AND_RESET;
  }
  std::memset(dest, c, count);
  return EOK;
}

extern "C" errno_t memcpy_s(void* dest, size_t destMax, const void* src, size_t count) {
  if (destMax == 0 || destMax > SECUREC_MEM_MAX_LEN) return SECUREC_ERANGE;
  if (dest == nullptr) return SECUREC_EINVAL;
  if (src == nullptr) {
    std::memset(dest, 0, destMax);
    return SECUREC_EINVAL_AND_RESET;
  }
  if (count > destMax) {
    std::memset(dest, 0, destMax);
    return SECUREC_ERANGE_AND_RESET;
  }
  // Must come before the overlap test, which would take a copy onto itself for an overlap and zero
  // the data.
  if (dest == src || count == 0) return EOK;
  if (Overlaps(dest, count, src, count)) {
    std::memset(dest, 0, destMax);
    return SECUREC_EOVERLAP_AND_RESET;
  }
  std::memcpy(dest, src, count);
  return EOK;
}

extern "C" errno_t strncpy_s(char* strDest, size_t destMax, const char* strSrc, size_t count) {
  if (BadStringDest(strDest, destMax)) return StringDestError(strDest, destMax);
  if (strSrc == nullptr || count > SECUREC_STRING_MAX_LEN) {
    strDest[0] = '\0';
    return strSrc == nullptr ? SECUREC_EINVAL_AND_RESET : SECUREC_ERANGE_AND_RESET;
  }
  // Reads at most count characters, so strSrc needs no terminator within them.
  size_t len = strnlen(strSrc, count);
  // The terminator needs a byte too: 3 characters fit when destMax is 4, but fail when it is 3.
  if (len >= destMax) {
    strDest[0] = '\0';
    return SECUREC_ERANGE_AND_RESET;
  }
  // Tests the whole destination, not just the bytes to be written. The same pointer is exempt,
  // which lets a caller shorten a string in place.
  if (strDest != strSrc && Overlaps(strDest, destMax, strSrc, len + 1)) {
    strDest[0] = '\0';
    return SECUREC_EOVERLAP_AND_RESET;
  }
  if (strDest != strSrc) std::memcpy(strDest, strSrc, len);
  strDest[len] = '\0';
  return EOK;
}

extern "C" errno_t strncat_s(char* strDest, size_t destMax, const char* strSrc, size_t count) {
  if (BadStringDest(strDest, destMax)) return StringDestError(strDest, destMax);
  if (strSrc == nullptr || count > SECUREC_STRING_MAX_LEN) {
    strDest[0] = '\0';
    return strSrc == nullptr ? SECUREC_EINVAL_AND_RESET : SECUREC_ERANGE_AND_RESET;
  }
  size_t destLen = strnlen(strDest, destMax);
  if (destLen == destMax) {  // destination not terminated within its bound
    strDest[0] = '\0';
    return SECUREC_EINVAL_AND_RESET;
  }
  size_t srcLen = strnlen(strSrc, count);
  // Neither length exceeds 0x7fffffff, so the sum cannot wrap even in a 32-bit size_t. With
  // destMax 8, "abcd" plus "efg" fits and "abcd" plus "efgh" does not.
  if (destLen + srcLen >= destMax) {
    strDest[0] = '\0';
    return SECUREC_ERANGE_AND_RESET;
  }
  // There is no exemption for the same pointer here: appending a string to itself fails and
  // empties it.
  if (Overlaps(strDest, destMax, strSrc, srcLen + 1)) {
    strDest[0] = '\0';
    return SECUREC_EOVERLAP_AND_RESET;
  }
  std::memcpy(strDest + destLen, strSrc, srcLen);
  strDest[destLen + srcLen] = '\0';
  return EOK;
}

extern "C" int snprintf_s(char* strDest, size_t destMax, size_t count, const char* format, ...) {
  if (BadStringDest(strDest, destMax)) return -1;
  if (format == nullptr || count > SECUREC_STRING_MAX_LEN) {
    strDest[0] = '\0';
    return -1;
  }
  // destMax is at least 1 after the first check, so the subtraction cannot wrap.
  size_t limit = count < destMax - 1 ? count : destMax - 1;
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length of the full text even when it cuts it, so n > limit catches both
  // bounds. With destMax 16 and count 5, "abcdef" is written whole, yet n is 6 and the call fails.
  int n = std::vsnprintf(strDest, destMax, format, args);
  va_end(args);
  if (n < 0 || static_cast<size_t>(n) > limit) {
    strDest[0] = '\0';
    return -1;
  }
  return n;
}
