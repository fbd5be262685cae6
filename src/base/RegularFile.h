// Opening and reading the files that the library is pointed at: the cloud
// tree (written by a download agent), paths the daemon passes in, product
// files and device-tree properties.
//
// Any of those paths may name a FIFO, a device node or a directory: a read
// from a FIFO without data waits for ever, and opening a device node runs
// its driver. So a path is first opened without access to its contents
// (O_PATH, which neither waits nor reaches a driver) and that descriptor is
// looked at (fstat); only a regular file is opened for reading, and as that
// same inode (through /proc/self/fd), never by looking the name up again.
// The descriptor read from stays non-blocking: a regular file whose reads
// would wait (a tracing pipe, some FUSE files) fails its read with EAGAIN,
// which every reader takes as a failed read.
//
// Ownership: a FILE* returned here belongs to the caller, who closes it with
// fclose; a buffer in WholeFile belongs to the caller, who frees it.
// Thread safety: none needed; nothing here touches shared state.
#ifndef KVRIL_SRC_BASE_REGULARFILE_H
#define KVRIL_SRC_BASE_REGULARFILE_H

#include <cstddef>
#include <cstdio>

namespace kvril {

// "/proc/self/fd/<fd>": the name under which an open descriptor's file is
// opened again, and whose link holds the path at which that file lies now.
struct DescriptorName {
  char text[32];
};
DescriptorName NameOfDescriptor(int fd);

// Opens path for reading (close-on-exec, never the controlling terminal)
// and returns a stream on it only when it is a regular file; nothing else
// is ever opened for reading. Reads through the stream never wait: one that
// would fails with EAGAIN (ferror is set). Null when the file cannot be
// opened (errno as open left it; nothing is logged, callers word that
// failure as they always have) or is not a regular file: that is logged at
// error priority as "%s: %s is not a regular file" with caller and path,
// and errno is EINVAL.
FILE* OpenRegularFile(const char* caller, const char* path);

enum class WholeFileStatus {
  kRead,        // data holds the file
  kOpenFailed,  // as OpenRegularFile: missing, unreadable or not regular
  kEmpty,       // the file has no bytes
  kTooLarge,    // the file is larger than the limit; nothing was allocated
  kNoMemory,    // the buffer could not be allocated
  kReadFailed,  // the file has a size, but no byte could be read or a read
                // failed (one that would wait, too); nothing is kept
};

struct WholeFile {
  WholeFileStatus status;
  size_t fileSize;  // the size of the opened file; 0 when it did not open
  size_t length;    // kRead: bytes read, at most fileSize
  char* data;       // kRead: fileSize + 1 bytes from malloc, zero after the
                    // bytes read (so also a terminated text); else null
};

// Reads the whole of fp, a stream from OpenRegularFile, when the file holds
// 1 to maxSize bytes. It is measured once, when the read begins: a file that
// grows meanwhile is read up to that size, one that shrinks to its end. Never
// allocates more than maxSize + 1 bytes, whatever the file, and logs nothing:
// each caller words the outcomes itself. fp stays open.
WholeFile ReadOpenFileAtMost(FILE* fp, size_t maxSize);

// Opens path as OpenRegularFile does, reads it as ReadOpenFileAtMost does,
// and closes it.
WholeFile ReadRegularFileAtMost(const char* caller, const char* path, size_t maxSize);

// Logs at error priority "%s: %s is %zu bytes, above the limit of %zu" with
// caller, path, size and limit: the refusal of a file above its size limit.
void LogFileTooLarge(const char* caller, const char* path, size_t size, size_t limit);

// Logs at error priority "%s: %s could not be read: %s" with caller, path and
// the text of errno: a read of an opened file that failed, or would wait.
void LogReadFailed(const char* caller, const char* path);

// Logs at error priority "%s: %s could not be decoded: out of memory" with
// caller and path: a decode abandoned when memory ran out.
void LogOutOfMemory(const char* caller, const char* path);

}  // namespace kvril

#endif  // KVRIL_SRC_BASE_REGULARFILE_H
