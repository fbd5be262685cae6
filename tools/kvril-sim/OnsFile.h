// The operator-name database "ons.bin" and its text source.
//
// "ons.bin" is a plain sequence of 264-byte records (no header, no count):
//   offset   0, 4 bytes    mcc, 32-bit little-endian
//   offset   4, 4 bytes    mnc, 32-bit little-endian
//   offset   8, 128 bytes  short name, bytes ended by a zero inside the field
//   offset 136, 128 bytes  long name, likewise
// The library reads files of 1 to 5 MiB.
//
// The text source is CSV with the header "mcc,mnc,mnc_digits,short_name,
// long_name": a 3-digit MCC, a 2- or 3-digit MNC (leading zeros kept),
// the MNC's digit count, and the names as bytes (UTF-8 as given). Lines
// starting with '#' are comments.
#ifndef KVRIL_TOOLS_SIM_ONSFILE_H
#define KVRIL_TOOLS_SIM_ONSFILE_H

#include <cstddef>
#include <string>
#include <vector>

#include "ByteOrder.h"

namespace kvsim {

inline constexpr size_t kOnsRecordSize = 264;
inline constexpr size_t kOnsMccOffset = 0;
inline constexpr size_t kOnsMncOffset = 4;
inline constexpr size_t kOnsShortOffset = 8;
inline constexpr size_t kOnsLongOffset = 136;
inline constexpr size_t kOnsNameField = 128;
inline constexpr size_t kOnsMaxFileSize = 5242880;
inline constexpr char kOnsCsvHeader[] = "mcc,mnc,mnc_digits,short_name,long_name";

struct OnsRecord {
  int mcc;
  int mnc;
  std::string shortName;
  std::string longName;
};

std::vector<OnsRecord> ReadOnsCsv(const std::string& path);
// The file for the records of `source`; throws when there are none or they
// do not fit in 5 MiB.
Bytes EncodeOns(const std::vector<OnsRecord>& records, const std::string& source);
// The records of a file; throws, naming `path` and the byte offset, on
// anything the library would not read as written (a size that is not a
// whole number of records, a name field without its terminator).
std::vector<OnsRecord> DecodeOns(const Bytes& file, const std::string& path);
// The CSV text of the records. An MNC below 100 is written with 2 digits
// (the file keeps the number, not its digits).
std::string OnsCsv(const std::vector<OnsRecord>& records);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_ONSFILE_H
