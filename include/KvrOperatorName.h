// Operator names: lookup of the customised long and short operator name of a
// network in the operator-name database "ons.bin", and the per-slot NITZ
// operator-name properties.
//
// "ons.bin" is a plain sequence of 264-byte OnsBinEntryType records, integers
// little-endian, no header.
// Ownership: output buffers belong to the caller.
// Thread safety: none. Lookups share a buffer of recent finds and must not run
// at the same time.
#ifndef KVRIL_OPERATORNAME_H
#define KVRIL_OPERATORNAME_H

#include <cstdint>

#include "KvrExport.h"

struct OnsBinEntryType {
  int32_t mcc;
  int32_t mnc;
  char shortOns[128];  // terminated inside the field
  char longOns[128];   // terminated inside the field
};

// Search paths, which the daemon may point at other texts: each lookup reads
// them afresh. Texts stay the caller's and must outlive every lookup.
// Relative to each configuration directory, in search order.
KVR_EXPORT extern const char* g_suffixPath[3];
// The GCF variant, relative to a configuration directory.
KVR_EXPORT extern const char* GCF_SUFFIX_PATH;
// The fallback database of the system image.
KVR_EXPORT extern const char* ONS_BIN_LIST_PATH;

// Looks up the 5- or 6-digit network code mccMnc. longOnsPtr and shortOnsPtr
// are buffers of at least 512 bytes; both hold empty texts when no name was
// found.
KVR_EXPORT void KvrLookupUECustomizedOns(const char* mccMnc, char* longOnsPtr, char* shortOnsPtr) noexcept;

// Records the NITZ name flag of slotId (0 or 1), unless isNetworkScan is 1.
KVR_EXPORT void KvrUpdateNitzProp(bool nitzNameFlag, int isNetworkScan, int slotId) noexcept;

#endif  // KVRIL_OPERATORNAME_H
