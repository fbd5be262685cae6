#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/KvrLog.h"

namespace kvril {

namespace {

// The size of the opened regular file behind fp.
size_t StreamSize(FILE* fp) {
  struct stat status;
  if (fstat(fileno(fp), &status) != 0 || status.st_size < 0) return 0;
  return static_cast<size_t>(status.st_size);
}

}  // namespace

FILE* OpenRegularFile(const char* owner, const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat status;
  if (fstat(fd, &status) != 0) {
    int err = errno;
    close(fd);
    errno = err;
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    KVR_LOGE("%s: %s is not a regular file", owner, path);
    errno = EINVAL;
    return nullptr;
  }
  // Reads of a regular file never wait anyway; stdio expects a blocking
  // descriptor.
  int flags = fcntl(fd, F_GETFL);
  FILE* fp = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
  if (fp == nullptr) {
    int err = errno;
    close(fd);
    errno = err;
  }
  return fp;
}

WholeFile ReadOpenFileAtMost(FILE* fp, size_t maxSize) {
  WholeFile file = {WholeFileStatus::kRead, StreamSize(fp), 0, nullptr};
  if (file.fileSize == 0) {
    file.status = WholeFileStatus::kEmpty;
  } else if (file.fileSize > maxSize) {
    file.status = WholeFileStatus::kTooLarge;
  } else if ((file.data = static_cast<char*>(std::malloc(file.fileSize + 1))) == nullptr) {
    file.status = WholeFileStatus::kNoMemory;
  } else {
    // A file that grew since it was measured is read up to its old size.
    // Only the bytes after those read are cleared: zeroing a 5 MiB buffer
    // that fread then overwrites is a large part of an operator-name miss.
    file.length = std::fread(file.data, 1, file.fileSize, fp);
    std::memset(file.data + file.length, 0, file.fileSize + 1 - file.length);
    file.status = file.length > 0 ? WholeFileStatus::kRead : WholeFileStatus::kNothingRead;
    if (file.length == 0) {
      std::free(file.data);
      file.data = nullptr;
    }
  }
  return file;
}

WholeFile ReadRegularFileAtMost(const char* owner, const char* path, size_t maxSize) {
  FILE* fp = OpenRegularFile(owner, path);
  if (fp == nullptr) return {WholeFileStatus::kOpenFailed, 0, 0, nullptr};
  WholeFile file = ReadOpenFileAtMost(fp, maxSize);
  std::fclose(fp);
  return file;
}

void LogFileTooLarge(const char* owner, const char* path, size_t size, size_t limit) {
  KVR_LOGE("%s: %s is %zu bytes, above the limit of %zu", owner, path, size, limit);
}

void LogOutOfMemory(const char* owner, const char* path) {
  KVR_LOGE("%s: %s could not be decoded: out of memory", owner, path);
}

}  // namespace kvril
