// Host stand-in for the device's customisation library.
//
// KVRIL_CUST_ROOT names the directory that holds the downloaded
// configuration tree; KVRIL_CFG_DIRS is a colon-separated list of
// configuration directories, field i filling slot i. Both are read at every
// call so that a test can change them between calls.
#include "KvrCustLib.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" CotaFileInfo* vendor_get_download_cfg_file(const char* cfgType, const char* cfgPath) {
  (void)cfgType;
  const char* root = std::getenv("KVRIL_CUST_ROOT");
  if (root == nullptr || root[0] == '\0' || cfgPath == nullptr) return nullptr;
  auto* info = static_cast<CotaFileInfo*>(std::calloc(1, sizeof(CotaFileInfo)));
  if (info == nullptr) return nullptr;
  int n = std::snprintf(info->path, sizeof(info->path), "%s/%s", root, cfgPath);
  if (n < 0 || static_cast<size_t>(n) >= sizeof(info->path)) {
    // A path that does not fit is reported as not found, never shortened.
    info->path[0] = '\0';
    return info;
  }
  struct stat st;
  info->found = (stat(info->path, &st) == 0);
  return info;
}

extern "C" CfgDirList* get_cfg_dir_list(void) {
  const char* dirs = std::getenv("KVRIL_CFG_DIRS");
  if (dirs == nullptr) return nullptr;
  auto* list = static_cast<CfgDirList*>(std::calloc(1, sizeof(CfgDirList)));
  if (list == nullptr) return nullptr;
  const char* field = dirs;
  for (int slot = 0; slot < CFG_DIR_LIST_SLOTS; ++slot) {
    const char* end = std::strchr(field, ':');
    size_t len = end != nullptr ? static_cast<size_t>(end - field) : std::strlen(field);
    if (len > 0) list->paths[slot] = strndup(field, len);
    if (end == nullptr) break;
    field = end + 1;
  }
  return list;
}

extern "C" void free_cfg_dir_list(CfgDirList* list) {
  if (list == nullptr) return;
  for (char* path : list->paths) std::free(path);
  std::free(list);
}
