// Interface of the device's customisation library (libvestacust.so), which
// tells where configuration files are.
//
// Ownership: a CotaFileInfo comes from malloc and the caller frees it with
// free(); a CfgDirList is released only through free_cfg_dir_list().
#ifndef KVRIL_CUSTLIB_H
#define KVRIL_CUSTLIB_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

#define COTA_PATH_SIZE 200
#define CFG_DIR_LIST_SLOTS 32

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CotaFileInfo {
  char path[COTA_PATH_SIZE];  // terminated, at most 199 characters
  bool found;                 // 1 when `path` exists
} CotaFileInfo;

typedef struct CfgDirList {
  char* paths[CFG_DIR_LIST_SLOTS];  // empty slots are null
} CfgDirList;

// Locates cfgPath of type cfgType. Null when nothing can be reported;
// otherwise test `found` before any use of `path`.
CotaFileInfo* vendor_get_download_cfg_file(const char* cfgType, const char* cfgPath);

// The configuration root directories; null when no list is available.
CfgDirList* get_cfg_dir_list(void);

// Releases a list from get_cfg_dir_list(); accepts null.
void free_cfg_dir_list(CfgDirList* list);

#ifdef __cplusplus
}
#endif

#endif  // KVRIL_CUSTLIB_H
