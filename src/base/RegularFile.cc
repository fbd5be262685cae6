#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/KvrLog.h"
#include "formats/XmlMarkup.h"

namespace kvril {

namespace {

// The size of the opened regular file behind fp.
size_t StreamSize(FILE* fp) {
  struct stat status;
  if (fstat(fileno(fp), &status) != 0 || status.st_size < 0) return 0;
  return static_cast<size_t>(status.st_size);
}

// Closes fd, keeping errno as it was.
void CloseKeepingErrno(int fd) {
  int err = errno;
  close(fd);
  errno = err;
}

// Opens the regular file that the O_PATH descriptor pathFd stands for, for
// reading without waiting; -1 when pathFd is not a regular file (logged) or
// it cannot be opened.
int OpenForReading(const char* caller, const char* path, int pathFd) {
  struct stat status;
  if (fstat(pathFd, &status) != 0) return -1;
  if (!S_ISREG(status.st_mode)) {
    KVR_LOGE("%s: %s is not a regular file", caller, path);
    errno = EINVAL;
    return -1;
  }
  return open(NameOfDescriptor(pathFd).text, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

DescriptorName NameOfDescriptor(int fd) {
  DescriptorName name = {};
  std::snprintf(name.text, sizeof(name.text), "/proc/self/fd/%d", fd);
  return name;
}

FILE* OpenRegularFile(const char* caller, const char* path) {
  int pathFd = open(path, O_PATH | O_CLOEXEC);
  if (pathFd < 0) return nullptr;
  int fd = OpenForReading(caller, path, pathFd);
  CloseKeepingErrno(pathFd);
  if (fd < 0) return nullptr;
  FILE* fp = fdopen(fd, "rb");
  if (fp == nullptr) CloseKeepingErrno(fd);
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
    // Only the bytes after those read are cleared: zeroing a 5 MiB buffer
    // that fread then overwrites is a large part of an operator-name miss.
    file.length = std::fread(file.data, 1, file.fileSize, fp);
    std::memset(file.data + file.length, 0, file.fileSize + 1 - file.length);
    if (file.length == 0 || std::ferror(fp) != 0) {
      file.status = WholeFileStatus::kReadFailed;
      file.length = 0;
      std::free(file.data);
      file.data = nullptr;
    }
  }
  return file;
}

WholeFile ReadRegularFileAtMost(const char* caller, const char* path, size_t maxSize) {
  FILE* fp = OpenRegularFile(caller, path);
  if (fp == nullptr) return {WholeFileStatus::kOpenFailed, 0, 0, nullptr};
  WholeFile file = ReadOpenFileAtMost(fp, maxSize);
  std::fclose(fp);
  return file;
}

void LogFileTooLarge(const char* caller, const char* path, size_t size, size_t limit) {
  char words[kRefusalWordsSize];
  FileTooLargeWords(size, limit, words, sizeof words);
  KVR_LOGE("%s: %s %s", caller, path, words);
}

void LogReadFailed(const char* caller, const char* path) {
  KVR_LOGE("%s: %s could not be read: %s", caller, path, std::strerror(errno));
}

void LogOutOfMemory(const char* caller, const char* path) {
  KVR_LOGE("%s: %s could not be decoded: out of memory", caller, path);
}

}  // namespace kvril
