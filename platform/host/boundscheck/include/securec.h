// Host stand-in for the bounds-checking library (libboundscheck).
//
// The device links the real library; this one exists for host builds only and
// follows the same API and results, because callers depend on exactly when
// these calls fail: 0 on success, a non-zero code on a violated bound, and a
// string destination emptied on failure.
#ifndef KVRIL_HOST_SECUREC_H
#define KVRIL_HOST_SECUREC_H

#include <stddef.h>

#ifndef EOK
#define EOK 0
#endif
#define SECUREC_EINVAL 22
#define SECUREC_ERANGE 34
#define SECUREC_EINVAL_AND_RESET (22 | 128)
#define SECUREC_ERANGE_AND_RESET (34 | 128)
#define SECUREC_EOVERLAP_AND_RESET (54 | 128)

#define SECUREC_MEM_MAX_LEN 0x7fffffffUL
#define SECUREC_STRING_MAX_LEN 0x7fffffffUL

typedef int errno_t;

#ifdef __cplusplus
extern "C" {
#endif

// Fills `count` bytes of dest with c. count > destMax fills destMax bytes and
// fails with SECUREC_ERANGE_AND_RESET.
errno_t memset_s(void* dest, size_t destMax, int c, size_t count);

// Copies count bytes. A null source, count > destMax or overlapping buffers
// zero the destination and fail.
errno_t memcpy_s(void* dest, size_t destMax, const void* src, size_t count);

// Copies at most count characters of strSrc and a terminator. Fails, leaving
// strDest empty, when that does not fit in destMax bytes.
errno_t strncpy_s(char* strDest, size_t destMax, const char* strSrc, size_t count);

// Appends at most count characters of strSrc. Fails, leaving strDest empty,
// when the result does not fit in destMax bytes.
errno_t strncat_s(char* strDest, size_t destMax, const char* strSrc, size_t count);

// Formats into strDest. Returns the number of characters written, or -1 when
// the text does not fit in `count` characters (or in destMax - 1) or the
// arguments are invalid; strDest is then empty.
int snprintf_s(char* strDest, size_t destMax, size_t count, const char* format, ...)
    __attribute__((__format__(printf, 4, 5)));

#ifdef __cplusplus
}
#endif

#endif  // KVRIL_HOST_SECUREC_H
