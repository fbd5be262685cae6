// The physical command file "phycomcfg.bin" and its text form.
//
// "phycomcfg.bin" (16-bit fields little-endian): a 4-byte header, then
// records until the end of the file.
//   header   version (1), header tag (1), header length (2): the version is
//            0xF1 for name keys, 0xF2 for bitmap keys; the length counts the
//            bytes after the header
//   tag 4    bitmap form: length (2) = 3, cmdNum (1), devStatesBitmap (2),
//            then cmdNum command items; the key is the bitmap in decimal
//   tag 2    name form: length (2) = 1 + name bytes, cmdNum (1), the name,
//            then cmdNum command items; the key is the name
//   tag 3    command item: length (2) up to 128, the command bytes
// A record holds at most 16 commands.
//
// The text form, one statement a line ('#' starts a comment; a word is bare
// or a quoted string with the escapes \\ \" \n \r \t \0 \xHH):
//   version 0xF2           first: the version byte
//   bitmap HALL USB3       a bitmap-form record; device names or numbers,
//                          or'ed ("bitmap 0": no device in or open)
//   name HALLOPEN          a name-form record; device name then state word
//   cmd AT^ANTLOCK=1       a command of the record above
#ifndef KVRIL_TOOLS_SIM_PHYCOMCFGFILE_H
#define KVRIL_TOOLS_SIM_PHYCOMCFGFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ByteOrder.h"

namespace kvsim {

inline constexpr size_t kPhyHeaderSize = 4;
inline constexpr uint8_t kPhyHeaderTag = 1;
inline constexpr uint8_t kPhyTagName = 2;
inline constexpr uint8_t kPhyTagCommand = 3;
inline constexpr uint8_t kPhyTagBitmap = 4;
inline constexpr uint16_t kPhyBitmapLength = 3;
inline constexpr size_t kPhyMaxCommands = 16;
inline constexpr size_t kPhyMaxCommandBytes = 128;
inline constexpr size_t kPhyMaxNameBytes = 128;
inline constexpr uint8_t kPhyVersionNames = 0xF1;
inline constexpr uint8_t kPhyVersionBitmap = 0xF2;

// Bit n of the device-state bitmap belongs to the device named here at n.
inline constexpr const char* kDeviceStateNames[] = {"TestSIM", "ANA",  "headset", "POWER",   "HALL",
                                                    "DP",      "USB3", "SD",      "IndepBt", "FingerPrint"};

struct PhyRecord {
  bool bitmapForm;
  uint16_t bitmap;   // bitmap form
  std::string name;  // name form
  std::vector<std::string> commands;
  size_t skippedSlots;  // item slots without the command tag (read from a file)
  std::string Key() const;
};

struct PhyComCfg {
  uint8_t version;
  uint8_t headerTag;
  uint16_t headerLength;
  std::vector<PhyRecord> records;
  size_t stopOffset;  // the first byte a reader leaves unread before the end, else 0
  size_t fileSize;
};

PhyComCfg ReadPhyText(const std::string& path);
// The file; throws when the records do not fit the header length field.
Bytes EncodePhy(const PhyComCfg& config, const std::string& source);
// What the library reads from a file; throws, naming `path` and the byte
// offset, on a record it would reject or one cut short by the end of file.
PhyComCfg DecodePhy(const Bytes& file, const std::string& path);
// The text form (comments give the keys and what the reader skips).
std::string PhyText(const PhyComCfg& config);
// The devices of a bitmap as words of the text form ("HALL USB3", "0").
std::string BitmapWords(uint16_t bitmap);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_PHYCOMCFGFILE_H
