// Locating files of the downloaded cloud tree through the customisation
// library, and owning the record it returns.
//
// Ownership: a CotaFile owns one CotaFileInfo from the customisation library
// and frees it with free() when destroyed, on every path of its holder.
// Thread safety: none needed; nothing here touches shared state.
#ifndef KVRIL_SRC_BASE_KVRCLOUDFILE_H
#define KVRIL_SRC_BASE_KVRCLOUDFILE_H

#include "KvrCustLib.h"

namespace kvril {

// Configuration type of the cloud files that the XML decoders read.
inline constexpr char kCloudCfgType[] = "cellular_cloud/";

// The texts that callers log when a record is absent or not found.
inline constexpr char kCotaNullText[] = "cota == nullptr";
inline constexpr char kCotaNotFoundText[] = "cota->found != 1";

class CotaFile {
 public:
  explicit CotaFile(CotaFileInfo* info = nullptr) : mInfo(info) {}
  ~CotaFile();
  CotaFile(CotaFile&& other) noexcept : mInfo(other.Release()) {}
  CotaFile& operator=(CotaFile&&) = delete;
  CotaFile(const CotaFile&) = delete;
  CotaFile& operator=(const CotaFile&) = delete;

  explicit operator bool() const { return mInfo != nullptr; }
  // The record's path; only valid while a record is held.
  const char* Path() const { return mInfo->path; }
  // The raw byte of `found`. The library writes it from C, so it is read as
  // a byte rather than trusted to be a valid bool.
  unsigned char FoundByte() const;
  // Hands the record to the caller, who frees it.
  CotaFileInfo* Release();

 private:
  CotaFileInfo* mInfo;
};

// Asks the customisation library for (cfgType, cfgPath). Returns the record
// when its `found` is 1; otherwise logs "%s: %s" with `caller` and
// kCotaNullText or notFoundText at error priority, frees any record and
// returns an empty CotaFile.
CotaFile LocateCfgFile(const char* caller, const char* cfgType, const char* cfgPath,
                       const char* notFoundText = kCotaNotFoundText);

}  // namespace kvril

#endif  // KVRIL_SRC_BASE_KVRCLOUDFILE_H
