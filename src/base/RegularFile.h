// Opening and reading the files that the library is pointed at: the cloud
// tree (written by a download agent), paths the daemon passes in, product
// files and device-tree properties.
//
// Any of those paths may name a FIFO, a device node or a directory, and a
// read from a FIFO without data waits for ever. So a file is opened without
// waiting (O_NONBLOCK), and only a regular file is kept, as the opened
// descriptor shows it (fstat), never by looking at the name first.
//
// Ownership: a FILE* returned here belongs to the caller, who closes it with
// fclose; a buffer in WholeFile belongs to the caller, who frees it.
// Thread safety: none needed; nothing here touches shared state.
#ifndef KVRIL_SRC_FRAME_REGULARFILE_H
#define KVRIL_SRC_FRAME_REGULARFILE_H

#include <cstddef>
#include <cstdio>

namespace kvril {

// Opens path for reading (close-on-exec, never the controlling terminal)
// without waiting for a writer, and returns a stream on it only when it is a
// regular file; reads through the stream then block as usual. Null when the
// file cannot be opened (errno as open left it; nothing is logged, callers
// word that failure as they always have) or is not a regular file: that is
// logged at error priority as "%s: %s is not a regular file" with owner and
// path, and errno is EINVAL.
FILE* OpenRegularFile(const char* owner, const char* path);

enum class WholeFileStatus {
  kRead,         // data holds the file
  kOpenFailed,   // as OpenRegularFile: missing, unreadable or not regular
  kEmpty,        // the file has no bytes
  kTooLarge,     // the file is larger than the limit; nothing was allocated
  kNoMemory,     // the buffer could not be allocated
  kNothingRead,  // the file has a size but no byte could be read
};

struct WholeFile {
  WholeFileStatus status;
  size_t fileSize;  // the size of the opened file; 0 when it did not open
  size_t length;    // kRead: bytes read, at most fileSize
  char* data;       // kRead: fileSize + 1 bytes from malloc, zero after the
                    // bytes read (so also a terminated text); else null
};

// Reads the whole of fp, a stream from OpenRegularFile, when the file holds
// 1 to maxSize bytes. Never allocates more than maxSize + 1 bytes, whatever
// the file, and logs nothing: each caller words the outcomes itself. fp stays
// open.
WholeFile ReadOpenFileAtMost(FILE* fp, size_t maxSize);

// Opens path as OpenRegularFile does, reads it as ReadOpenFileAtMost does,
// and closes it.
WholeFile ReadRegularFileAtMost(const char* owner, const char* path, size_t maxSize);

// Logs at error priority "%s: %s is %zu bytes, above the limit of %zu" with
// owner, path, size and limit: the refusal of a file above its size limit.
void LogFileTooLarge(const char* owner, const char* path, size_t size, size_t limit);

// Logs at error priority "%s: %s could not be decoded: out of memory" with
// owner and path: a decode abandoned when memory ran out.
void LogOutOfMemory(const char* owner, const char* path);

}  // namespace kvril

#endif  // KVRIL_SRC_FRAME_REGULARFILE_H
