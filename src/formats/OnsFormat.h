// The operator-name database "ons.bin" as the library reads it and kvril-sim
// writes and checks it. Not exported.
//
// The file is a plain sequence of OnsBinEntryType records (KvrOperatorName.h;
// integers 32-bit little-endian, names terminated inside their fields), with
// no header, count or order. Files of 1 to kOnsMaxFileSize bytes are read.
#ifndef KVRIL_SRC_FORMATS_ONSFORMAT_H
#define KVRIL_SRC_FORMATS_ONSFORMAT_H

#include <cstddef>

#include "KvrOperatorName.h"

namespace kvril::onsformat {

inline constexpr size_t kRecordSize = sizeof(OnsBinEntryType);
inline constexpr size_t kMccOffset = offsetof(OnsBinEntryType, mcc);
inline constexpr size_t kMncOffset = offsetof(OnsBinEntryType, mnc);
inline constexpr size_t kShortOffset = offsetof(OnsBinEntryType, shortOns);
inline constexpr size_t kLongOffset = offsetof(OnsBinEntryType, longOns);
inline constexpr size_t kNameField = sizeof(OnsBinEntryType::longOns);
inline constexpr long kOnsMaxFileSize = 5 * 1024 * 1024;

static_assert(kRecordSize == 264 && kMncOffset == 4 && kShortOffset == 8 && kLongOffset == 136,
              "ons.bin record layout");

}  // namespace kvril::onsformat

#endif  // KVRIL_SRC_FORMATS_ONSFORMAT_H
