// The physical command file "phycomcfg.bin" and the device-state words, as
// the library reads them and kvril-sim writes and checks them. Not exported.
//
// Byte order: every multi-byte field is an unsigned 16-bit little-endian
// integer (low byte first).
//
// Layout: a 4-byte header (version u8, tag u8, length u16), then records
// until end of file, each starting with a tag byte:
//   4  bitmap form: length u16 (< 4), cmdNum u8, bitmap u16, cmdNum item slots
//   2  name form:   length u16 (<= 129), value [cmdNum u8, dev_stat name],
//                   cmdNum item slots
//   3  at record level: a single byte, skipped
// An item slot is a diag cmd TLV (tag 3, length u16 <= 128, command bytes) or
// any other single tag byte, which is skipped but counts towards cmdNum.
#ifndef KVRIL_SRC_FORMATS_PHYCOMCFGFORMAT_H
#define KVRIL_SRC_FORMATS_PHYCOMCFGFORMAT_H

#include <cstddef>
#include <cstdint>

namespace kvril::phyformat {

// The largest command file read. A record holds at most 16 commands of 128
// bytes (about 2 KiB); real files hold a few dozen records, a few KiB, and
// this is room for some 500 records of the largest kind.
inline constexpr size_t kMaxFileSize = 1024 * 1024;
inline constexpr size_t kHeaderSize = 4;
inline constexpr uint8_t kTagDevStateName = 2;
inline constexpr uint8_t kTagDiagCmd = 3;
inline constexpr uint8_t kTagDevStateBitmap = 4;
// The bitmap form's length counts cmdNum and the bitmap only.
inline constexpr uint16_t kMaxBitmapTlvLen = 3;
// The name form's length counts cmdNum and the name.
inline constexpr uint16_t kMaxNameTlvLen = 129;
inline constexpr uint16_t kMaxCmdLen = 128;
inline constexpr uint8_t kMaxCmdNum = 16;

// Version byte: keys are the device name followed by the state word, or the
// decimal text of the device-state bitmap.
inline constexpr uint8_t kVersionNameKeys = 0xF1;
inline constexpr uint8_t kVersionBitmapKeys = 0xF2;

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Bit n of the device-state bitmap belongs to the device named at n; the
// bitmap has room for 16, the last six are unnamed.
inline constexpr const char* kDeviceNames[] = {"TestSIM", "ANA",  "headset", "POWER",   "HALL",
                                               "DP",      "USB3", "SD",      "IndepBt", "FingerPrint"};
inline constexpr size_t kDeviceCount = sizeof(kDeviceNames) / sizeof(kDeviceNames[0]);

// State words: the first two set the device's bit, the other two clear it.
inline constexpr const char* kStateWords[] = {"in", "OPEN", "out", "FOLDED"};
inline constexpr size_t kSettingStateWords = 2;

}  // namespace kvril::phyformat

#endif  // KVRIL_SRC_FORMATS_PHYCOMCFGFORMAT_H
