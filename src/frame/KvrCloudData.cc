// Configuration files and cloud data: the located-file call with its found
// check, whole-file reads, and the numbered pieces of the "mcc" and "dplmn"
// data sets under the cloud directory.
//
// Names of pieces come from the daemon and from downloaded data, and the
// tree may hold symbolic links, so what a name composes under the cloud
// directory is read or counted only when its real path (links followed) lies
// inside the cloud directory's real path. The download agent may change the
// tree meanwhile, so that is asked twice: of the path before it is opened,
// and of the opened descriptor itself (the path at which the kernel has the
// opened file or directory), which a link swapped in cannot change.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <securec.h>

#include "KvrFrame.h"
#include "base/KvrCloudFile.h"
#include "base/KvrLog.h"
#include "base/RegularFile.h"

using kvril::CotaFile;

namespace {

constexpr char kCloudDirName[] = "cellular_cloud";
constexpr size_t kMaxCloudDataLen = 5 * 1024 * 1024 - 1;  // the largest file read
constexpr size_t kCloudPathSize = 128;
constexpr size_t kEntryPathSize = 512;
constexpr size_t kResolvedPathSize = 4096;
constexpr char kLeavesText[] = "name leaves the cloud directory:";

// The real path of the cloud directory, and the name (as the daemon gave
// it) that is being looked up inside it, for the refusal line.
struct CloudScope {
  const char* caller;
  const char* realDir;
  const char* name;
};

// True when the resolved path lies inside the resolved directory dir, or is
// dir: compared component by component, so "/cloud2" is not inside "/cloud".
bool IsInside(const char* path, const char* dir) {
  size_t len = std::strlen(dir);
  if (std::strncmp(path, dir, len) != 0) return false;
  return path[len] == '\0' || path[len] == '/' || (len > 0 && dir[len - 1] == '/');
}

// True when the file or directory open at fd lies inside the scope now:
// the path of its descriptor is where the kernel has it, whatever link led
// there, and it stays true of the opened file whatever the tree becomes.
bool OpenedInside(int fd, const CloudScope& scope) {
  char opened[kResolvedPathSize] = {};
  ssize_t len = readlink(kvril::NameOfDescriptor(fd).text, opened, sizeof(opened));
  if (len <= 0 || static_cast<size_t>(len) >= sizeof(opened)) return false;
  return IsInside(opened, scope.realDir);
}

void LogLeaves(const CloudScope& scope) { KVR_LOGE("%s, %s %s\n", scope.caller, kLeavesText, scope.name); }

// Logs and returns false when the daemon passed no name.
bool CheckCloudName(const char* caller, const char* rel) {
  if (rel != nullptr) return true;
  KVR_LOGE("%s, %s %s\n", caller, "name is nullptr.", "");
  return false;
}

// Resolves the cloud directory of the record into realDir (kResolvedPathSize
// bytes); logs and returns false when it cannot be resolved.
bool ResolveCloudDir(const char* caller, const CotaFile& cloudDir, char* realDir) {
  if (realpath(cloudDir.Path(), realDir) != nullptr) return true;
  KVR_LOGE("%s, %s %s\n", caller, "realpath failed, errno = ", std::strerror(errno));
  return false;
}

// The cloud directory record when the customisation library reports it.
CotaFile LocateCloudDir() { return kvril::LocateCfgFile("KvGetCfgFile", kCloudDirName, kCloudDirName); }

// KvGetCloudData: reads filePath whole into a terminated buffer one byte
// longer than the file. With a scope, only a file that lies inside it.
char* ReadCloudData(const char* filePath, const CloudScope* scope) {
  char resolved[kResolvedPathSize] = {};
  if (realpath(filePath, resolved) == nullptr) {
    KVR_LOGE("%s, %s %s\n", "KvGetCloudData", "realpath failed, errno = ", std::strerror(errno));
    return nullptr;
  }
  if (scope != nullptr && !IsInside(resolved, scope->realDir)) {
    LogLeaves(*scope);
    return nullptr;
  }
  FILE* file = kvril::OpenRegularFile("KvGetCloudData", resolved);
  if (file == nullptr) {
    KVR_LOGE("%s, %s %s\n", "KvGetCloudData", "open file failed, errno = ", std::strerror(errno));
    return nullptr;
  }
  if (scope != nullptr && !OpenedInside(fileno(file), *scope)) {
    std::fclose(file);
    LogLeaves(*scope);
    return nullptr;
  }
  kvril::WholeFile whole = kvril::ReadOpenFileAtMost(file, kMaxCloudDataLen);
  std::fclose(file);
  switch (whole.status) {
    case kvril::WholeFileStatus::kTooLarge:
      KVR_LOGE("%s: Error, so large a file, dataLen: %d\n", "KvGetCloudData",
               whole.fileSize > INT_MAX ? INT_MAX : static_cast<int>(whole.fileSize));
      break;
    case kvril::WholeFileStatus::kReadFailed:
      KVR_LOGE("%s: %s", "KvGetCloudData", "read cloudData failed!!");
      break;
    case kvril::WholeFileStatus::kRead:
      KVR_LOGD("%s: read cloudData success, length = %d", "KvGetCloudData", static_cast<int>(whole.fileSize));
      break;
    default:  // empty, or no memory: null without a message
      break;
  }
  return whole.data;
}

// Counts the entries of dir that are not directories, with dirPath/name
// composed for each; -1 when a composed path does not fit (logged). Each
// entry is looked at in the opened directory, not by that path, which may
// lead elsewhere by now.
int CountEntries(DIR* dir, const char* dirPath) {
  int count = 0;
  for (const dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
    char entryPath[kEntryPathSize] = {};
    if (snprintf_s(entryPath, sizeof(entryPath), sizeof(entryPath) - 1, "%s/%s", dirPath, entry->d_name) == -1) {
      KVR_LOGE("%s: snprintf_s fail.", "KvrGetDataCount");
      return -1;
    }
    struct stat status;
    if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(status.st_mode)) continue;
    ++count;
  }
  return count;
}

// KvrGetDataCount of the directory dirPath, composed under the cloud
// directory, when it lies inside the scope.
int CountCloudDir(const char* dirPath, const CloudScope& scope) {
  char resolved[kResolvedPathSize] = {};
  if (realpath(dirPath, resolved) == nullptr) {
    KVR_LOGE("%s, %s %s\n", "KvrGetDataCount", "Cannot open directory:", dirPath);
    return 0;
  }
  if (!IsInside(resolved, scope.realDir)) {
    LogLeaves(scope);
    return 0;
  }
  int fd = open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    if (fd >= 0) close(fd);
    KVR_LOGE("%s, %s %s\n", "KvrGetDataCount", "Cannot open directory:", dirPath);
    return 0;
  }
  int count = 0;
  if (OpenedInside(dirfd(dir), scope)) {
    count = CountEntries(dir, resolved);
  } else {
    LogLeaves(scope);
  }
  closedir(dir);
  return count < 0 ? 0 : count;
}

// Reads piece `index` of the data set `name` of `kind` ("mcc", "dplmn");
// emptyFormat reports a piece that cannot be read (caller, name, index).
char* GetPieceData(const char* caller, const char* kind, const char* emptyFormat, const char* name, int index) {
  if (name == nullptr) {
    KVR_LOGE("%s, %s %s\n", caller, "name is nullptr.", "");
    return nullptr;
  }
  char relPath[kCloudPathSize] = {};
  if (snprintf_s(relPath, sizeof(relPath), sizeof(relPath) - 1, "%s/%s/%s_%d", kind, name, name, index) == -1) {
    KVR_LOGE("%s, %s %s\n", caller, "snprintf_s filePath fail", "");
    return nullptr;
  }
  KVR_LOGD("%s filePath is: %s", caller, relPath);
  char* data = KvrGetFileContent(relPath);
  // emptyFormat is one of the literal formats of this file's two callers, all
  // taking (caller, name, index); the compiler cannot see through the parameter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  if (data == nullptr) KVR_LOGE(emptyFormat, caller, name, index);
#pragma GCC diagnostic pop
  return data;
}

}  // namespace

CotaFileInfo* KvGetCfgFile(const char* cfgType, const char* cfgPath) noexcept {
  return kvril::LocateCfgFile("KvGetCfgFile", cfgType, cfgPath).Release();
}

char* KvGetCloudData(const char* filePath) noexcept {
  if (filePath == nullptr) {
    KVR_LOGE("%s, %s %s\n", "KvGetCloudData", "filePath is nullptr.", "");
    return nullptr;
  }
  return ReadCloudData(filePath, nullptr);
}

char* KvrGetFileContent(const char* relPath) noexcept {
  if (!CheckCloudName("KvrGetFileContent", relPath)) return nullptr;
  CotaFile cloudDir = LocateCloudDir();
  if (!cloudDir) {
    KVR_LOGE("%s, %s %s\n", "KvrGetFileContent", "get config file failed", "");
    return nullptr;
  }
  char filePath[kCloudPathSize] = {};
  if (snprintf_s(filePath, sizeof(filePath), sizeof(filePath) - 1, "%s/%s", cloudDir.Path(), relPath) == -1) {
    KVR_LOGE("%s snprintf_s filePath fail", "KvrGetFileContent");
    return nullptr;
  }
  char realDir[kResolvedPathSize] = {};
  if (!ResolveCloudDir("KvrGetFileContent", cloudDir, realDir)) return nullptr;
  const CloudScope scope = {"KvrGetFileContent", realDir, relPath};
  return ReadCloudData(filePath, &scope);
}

char* KvrGetMccData(const char* name, int index) noexcept {
  return GetPieceData("KvrGetMccData", "mcc", "%s: mccData %s_%d is empty.", name, index);
}

char* KvrGetDplmnData(const char* name, int index) noexcept {
  return GetPieceData("KvrGetDplmnData", "dplmn", "%s: dplmnData %s_%d is empty.", name, index);
}

int KvrGetDataCount(const char* dirPath) noexcept {
  DIR* dir = dirPath != nullptr ? opendir(dirPath) : nullptr;
  if (dir == nullptr) {
    KVR_LOGE("%s, %s %s\n", "KvrGetDataCount", "Cannot open directory:", dirPath != nullptr ? dirPath : "");
    return 0;
  }
  int count = CountEntries(dir, dirPath);
  closedir(dir);
  return count < 0 ? 0 : count;
}

int KvrGetCloudDataCount(const char* name, const char* kind) noexcept {
  int count = 0;
  if (CheckCloudName("KvrGetCloudDataCount", kind) && CheckCloudName("KvrGetCloudDataCount", name)) {
    // Unlike the reads, a missing cloud directory is an ordinary empty set.
    CotaFile cloudDir(vendor_get_download_cfg_file(kCloudDirName, kCloudDirName));
    if (cloudDir && cloudDir.FoundByte() != 0) {
      char dirPath[kCloudPathSize] = {};
      char realDir[kResolvedPathSize] = {};
      if (snprintf_s(dirPath, sizeof(dirPath), sizeof(dirPath) - 1, "%s/%s/%s", cloudDir.Path(), kind, name) == -1) {
        KVR_LOGE("%s: get filePath failed.", "KvrGetCloudDataCount");
      } else if (ResolveCloudDir("KvrGetCloudDataCount", cloudDir, realDir)) {
        // The refusal line names what the daemon asked for, kind/name; it
        // fits, as the longer dirPath did.
        char relPath[kCloudPathSize] = {};
        (void)snprintf_s(relPath, sizeof(relPath), sizeof(relPath) - 1, "%s/%s", kind, name);
        count = CountCloudDir(dirPath, {"KvrGetCloudDataCount", realDir, relPath});
      }
    }
  }
  KVR_LOGD("%s: count = %d", "KvrGetCloudDataCount", count);
  return count;
}
