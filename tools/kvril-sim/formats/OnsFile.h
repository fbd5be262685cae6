// The operator-name database "ons.bin" (its record layout and size limit
// are the library's, in formats/OnsFormat.h) and its text source.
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
#include "formats/OnsFormat.h"

namespace kvsim {

inline constexpr size_t kOnsRecordSize = kvril::onsformat::kRecordSize;
inline constexpr size_t kOnsMccOffset = kvril::onsformat::kMccOffset;
inline constexpr size_t kOnsMncOffset = kvril::onsformat::kMncOffset;
inline constexpr size_t kOnsShortOffset = kvril::onsformat::kShortOffset;
inline constexpr size_t kOnsLongOffset = kvril::onsformat::kLongOffset;
inline constexpr size_t kOnsNameField = kvril::onsformat::kNameField;
inline constexpr size_t kOnsMaxFileSize = kvril::onsformat::kOnsMaxFileSize;
inline constexpr char kOnsCsvHeader[] = "mcc,mnc,mnc_digits,short_name,long_name";

struct OnsRecord {
  int mcc;
  int mnc;
  std::string shortName;
  std::string longName;
  int line = 0;       // of the CSV row; 0 when read from a file
  int mncDigits = 0;  // as the row writes the MNC
};

// The records of a CSV file. Without `diagnostics` the first error throws;
// with it, every row is read and it receives "FILE:LINE: error: ..." for
// each row in error, and "FILE:LINE: warning: ..." for rows the library
// will not answer as written (codes that collide with an earlier row,
// duplicates, names that are empty or not UTF-8) and for a UTF-8 byte-order
// mark, which is skipped.
std::vector<OnsRecord> ReadOnsCsv(const std::string& path, std::vector<std::string>* diagnostics = nullptr);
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
