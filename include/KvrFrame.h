// Library frame: run-mode and product queries, configuration files and cloud
// data, hexadecimal conversion and multi-SIM properties.
//
// Ownership: every char* returned here comes from malloc and belongs to the
// caller, who releases it with free(). A returned CotaFileInfo is the
// customisation library's record, also released with free().
// Thread safety: none of these functions touches shared library state.
#ifndef KVRIL_FRAME_H
#define KVRIL_FRAME_H

#include "KvrCustLib.h"
#include "KvrExport.h"

// Run-mode and product queries; each reads its property afresh.
// True when "ro.runmode" is exactly "factory".
KVR_EXPORT bool KvrIsFactoryMode() noexcept;
// True when "ro.boot.oemmode" begins with "rd".
KVR_EXPORT bool KvrIsRdMode() noexcept;
// True when "ro.logsystem.usertype" (default "1") begins with 3 or 5.
KVR_EXPORT bool KvrIsBetaVersion() noexcept;
// True when "ro.logsystem.usertype" (default "1") begins with 1 or 6.
KVR_EXPORT bool KvrIsCommercialVersion() noexcept;
// True when "msc.sys.country" begins with "cn".
KVR_EXPORT bool KvrIsChinaProduct() noexcept;

// Configuration files and cloud data. The cloud directory is the one the
// customisation library reports for ("cellular_cloud", "cellular_cloud").
// The record of vendor_get_download_cfg_file when it is found; else null.
KVR_EXPORT CotaFileInfo* KvGetCfgFile(const char* cfgType, const char* cfgPath) noexcept;
// A whole file (below 5 MiB) plus a terminating zero; null on failure.
KVR_EXPORT char* KvGetCloudData(const char* filePath) noexcept;
// The file relPath under the cloud directory; null on failure.
KVR_EXPORT char* KvrGetFileContent(const char* relPath) noexcept;
// Piece "mcc/<name>/<name>_<index>" of the cloud directory; null on failure.
KVR_EXPORT char* KvrGetMccData(const char* name, int index) noexcept;
// Piece "dplmn/<name>/<name>_<index>" of the cloud directory; null on failure.
KVR_EXPORT char* KvrGetDplmnData(const char* name, int index) noexcept;
// Number of non-directory entries of dirPath; 0 on failure.
KVR_EXPORT int KvrGetDataCount(const char* dirPath) noexcept;
// Number of pieces in "<kind>/<name>" of the cloud directory; 0 on failure.
KVR_EXPORT int KvrGetCloudDataCount(const char* name, const char* kind) noexcept;

// Hexadecimal text: two digits a byte, high half first, "0"-"9" "A"-"F".
// Writes 2 * byteCount digits and a terminator into text.
KVR_EXPORT void KvrHexToStr(char* text, const char* bytes, int byteCount) noexcept;
// Writes the byteCount bytes that text spells (digits of either case).
KVR_EXPORT void KvrStrToHex(char* bytes, const char* text, int byteCount) noexcept;

// Multi-SIM property: "<slot 0 value>,<slot 1 value>" in one property.
// Copies field slotId into slotValue (at least 92 bytes); untouched when the
// property has no such field.
KVR_EXPORT void KvrGetMSimProperty(int slotId, const char* propName, char* slotValue) noexcept;
// Rewrites the property with propValue as field slotId (0 or 1).
KVR_EXPORT void KvrSetMSimProperty(int slotId, const char* propName, const char* propValue) noexcept;

#endif  // KVRIL_FRAME_H
