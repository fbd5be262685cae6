// Configuration files and cloud data: the located-file call with its found
// check, whole-file reads, and the numbered pieces of the "mcc" and "dplmn"
// data sets under the cloud directory.
//
// Names of pieces come from the daemon and from downloaded data, so a
// relative path that would leave the cloud directory (absolute, or with a
// ".." component) is refused before any file is touched.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KvrCloudFile.h"
#include "KvrFrame.h"
#include "KvrLog.h"
#include "securec.h"

using kvril::CotaFile;

namespace {

constexpr char kCloudDirName[] = "cellular_cloud";
constexpr long kMaxCloudDataLen = 5 * 1024 * 1024;  // a file this large is refused
constexpr size_t kCloudPathSize = 128;
constexpr size_t kEntryPathSize = 512;
constexpr size_t kResolvedPathSize = 4096;

// True when `rel` names something inside the directory it is joined to:
// not absolute and without a ".." component.
bool StaysInside(const char* rel) {
  if (rel[0] == '/') return false;
  for (const char* part = rel; *part != '\0';) {
    const char* end = std::strchr(part, '/');
    size_t len = end != nullptr ? static_cast<size_t>(end - part) : std::strlen(part);
    if (len == 2 && part[0] == '.' && part[1] == '.') return false;
    if (end == nullptr) break;
    part = end + 1;
  }
  return true;
}

// Logs and returns false unless `rel` is a usable name under the cloud
// directory.
bool CheckCloudName(const char* owner, const char* rel) {
  if (rel == nullptr) {
    KVR_LOGE("%s, %s %s\n", owner, "name is nullptr.", "");
    return false;
  }
  if (!StaysInside(rel)) {
    KVR_LOGE("%s, %s %s\n", owner, "name leaves the cloud directory:", rel);
    return false;
  }
  return true;
}

// The cloud directory record when the customisation library reports it.
CotaFile LocateCloudDir() { return kvril::LocateCfgFile("KvGetCfgFile", kCloudDirName, kCloudDirName); }

// Reads an open file of at most kMaxCloudDataLen - 1 bytes into a buffer of
// its size + 1 zero-filled bytes.
char* ReadWholeFile(FILE* file) {
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fseek(file, 0, SEEK_END) != 0) return nullptr;
  long size = std::ftell(file);
  if (size <= 0) return nullptr;
  if (size >= kMaxCloudDataLen) {
    KVR_LOGE("%s: Error, so large a file, dataLen: %d\n", "KvGetCloudData",
             size > INT_MAX ? INT_MAX : static_cast<int>(size));
    return nullptr;
  }
  size_t bufLen = static_cast<size_t>(size) + 1;
  auto* data = static_cast<char*>(std::malloc(bufLen));
  if (data == nullptr) return nullptr;
  if (memset_s(data, bufLen, 0, bufLen) != EOK) KVR_LOGE("%s, %s\n", "KvGetCloudData", "memset_s fail.");
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(data, 1, static_cast<size_t>(size), file) == 0) {
    KVR_LOGE("%s: %s", "KvGetCloudData", "read cloudData failed!!");
    std::free(data);
    return nullptr;
  }
  KVR_LOGD("%s: read cloudData success, length = %d", "KvGetCloudData", static_cast<int>(size));
  return data;
}

// Reads piece `index` of the data set `name` of `kind` ("mcc", "dplmn");
// emptyFormat reports a piece that cannot be read (owner, name, index).
char* GetPieceData(const char* owner, const char* kind, const char* emptyFormat, const char* name, int index) {
  if (name == nullptr) {
    KVR_LOGE("%s, %s %s\n", owner, "name is nullptr.", "");
    return nullptr;
  }
  char relPath[kCloudPathSize] = {};
  if (snprintf_s(relPath, sizeof(relPath), sizeof(relPath) - 1, "%s/%s/%s_%d", kind, name, name, index) == -1) {
    KVR_LOGE("%s, %s %s\n", owner, "snprintf_s filePath fail", "");
    return nullptr;
  }
  KVR_LOGD("%s filePath is: %s", owner, relPath);
  char* data = KvrGetFileContent(relPath);
  // emptyFormat is one of the literal formats of this file's two callers, all
  // taking (owner, name, index); the compiler cannot see through the parameter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  if (data == nullptr) KVR_LOGE(emptyFormat, owner, name, index);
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
  char resolved[kResolvedPathSize] = {};
  if (realpath(filePath, resolved) == nullptr) {
    KVR_LOGE("%s, %s %s\n", "KvGetCloudData", "realpath failed, errno = ", std::strerror(errno));
    return nullptr;
  }
  FILE* file = std::fopen(resolved, "r");
  if (file == nullptr) {
    KVR_LOGE("%s, %s %s\n", "KvGetCloudData", "open file failed, errno = ", std::strerror(errno));
    return nullptr;
  }
  char* data = ReadWholeFile(file);
  std::fclose(file);
  return data;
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
  return KvGetCloudData(filePath);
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
  int count = 0;
  for (const dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
    char entryPath[kEntryPathSize] = {};
    if (snprintf_s(entryPath, sizeof(entryPath), sizeof(entryPath) - 1, "%s/%s", dirPath, entry->d_name) == -1) {
      closedir(dir);
      KVR_LOGE("%s: snprintf_s fail.", "KvrGetDataCount");
      return 0;
    }
    struct stat status;
    if (lstat(entryPath, &status) != 0 || S_ISDIR(status.st_mode)) continue;
    ++count;
  }
  closedir(dir);
  return count;
}

int KvrGetCloudDataCount(const char* name, const char* kind) noexcept {
  int count = 0;
  if (CheckCloudName("KvrGetCloudDataCount", kind) && CheckCloudName("KvrGetCloudDataCount", name)) {
    // Unlike the reads, a missing cloud directory is an ordinary empty set.
    CotaFile cloudDir(vendor_get_download_cfg_file(kCloudDirName, kCloudDirName));
    if (cloudDir && cloudDir.FoundByte() != 0) {
      char dirPath[kCloudPathSize] = {};
      if (snprintf_s(dirPath, sizeof(dirPath), sizeof(dirPath) - 1, "%s/%s/%s", cloudDir.Path(), kind, name) == -1) {
        KVR_LOGE("%s: get filePath failed.", "KvrGetCloudDataCount");
      } else {
        count = KvrGetDataCount(dirPath);
      }
    }
  }
  KVR_LOGD("%s: count = %d", "KvrGetCloudDataCount", count);
  return count;
}
