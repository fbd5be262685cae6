/*
 * Wraps the customisation library's record in its owner as soon as it arrives, so a refused record
 * is freed on return and only one whose found byte is 1 reaches the caller.
 */
#include "base/KvrCloudFile.h"

#include <cstdlib>
#include <cstring>

#include "base/KvrLog.h"

namespace kvril {

CotaFile::~CotaFile() { std::free(mInfo); }

unsigned char CotaFile::FoundByte() const {
  unsigned char byte = 0;
  std::memcpy(&byte, &mInfo->found, sizeof(byte));
  return byte;
}

// Clearing mInfo stops the destructor from freeing the record a second time; the move constructor
// relies on this.
CotaFileInfo* CotaFile::Release() {
  CotaFileInfo* info = mInfo;
  mInfo = nullptr;
  return info;
}

CotaFile LocateCfgFile(const char* caller, const char* cfgType, const char* cfgPath, const char* notFoundText) {
  CotaFile record(vendor_get_download_cfg_file(cfgType, cfgPath));
  if (!record) {
    KVR_LOGE("%s: %s", caller, kCotaNullText);
    return record;
  }
  if (record.FoundByte() != 1) {
    KVR_LOGE("%s: %s", caller, notFoundText);
    return CotaFile();
  }
  return record;
}

}  // namespace kvril
