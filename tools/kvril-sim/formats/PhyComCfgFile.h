// The physical command file "phycomcfg.bin" (its layout, limits and device
// names are the library's, in formats/PhyComCfgFormat.h) and its text form.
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
#include "formats/PhyComCfgFormat.h"

namespace kvsim {

// The header tag the builder writes; the library only logs it.
inline constexpr uint8_t kPhyHeaderTag = 1;
// The longest name of a name-form record (its length also counts cmdNum).
inline constexpr size_t kPhyMaxNameBytes = kvril::phyformat::kMaxNameTlvLen - 1;

struct PhyRecord {
  bool bitmapForm;
  uint16_t bitmap;   // bitmap form
  std::string name;  // name form
  std::vector<std::string> commands;
  size_t skippedSlots;  // item slots without the command tag (read from a file)
  int line;             // of the text form; 0 when read from a file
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

// The text form. Without `diagnostics` the first error throws; with it, the
// whole file is read and it receives "FILE:LINE: error: ..." for each line
// in error, and "FILE:LINE: warning: ..." for what the library will not look
// up as written: a version it gives no keys for, records whose form the
// version does not use, name keys that are not a device name followed by a
// state word, keys given twice.
PhyComCfg ReadPhyText(const std::string& path, std::vector<std::string>* diagnostics = nullptr);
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
