/*
 * Converts operator-name records between CSV text and the fixed-size records of the binary file.
 * ReadOnsCsv checks the rows and EncodeOns lays them out; DecodeOns and OnsCsv go the other way. A
 * vector of OnsRecord in file order passes between the steps, and that order counts, since the
 * first record of a code is the one found. Errors in the data throw a ToolError, or are collected
 * per row when ReadOnsCsv is given a diagnostics list; warnings never stop the conversion.
 */
#include "OnsFile.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "CsvTable.h"
#include "Error.h"
#include "Text.h"

namespace kvsim {
namespace {

// False for an empty text. Together with the length checks in ReadOnsCsv this means std::stoi gets
// two or three digits and cannot throw.
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The limit leaves one byte of the field for the terminating zero. A zero inside the name is
// refused because GetName ends a name at the first one, so the rest would be lost.
std::string CheckedName(const std::string& name, const char* what, const std::string& where) {
  if (name.size() >= kOnsNameField) {
    throw ToolError(where + ": " + what + " has " + std::to_string(name.size()) + " bytes (at most " +
                    std::to_string(kOnsNameField - 1) + ")");
  }
  if (name.find('\0') != std::string::npos) throw ToolError(where + ": " + what + " holds a zero byte");
  return name;
}

// The name must be shorter than the field: at equal length no terminator would be written, and
// beyond it the unsigned subtraction would wrap. CheckedName and GetName both yield only such
// names.
void PutName(Bytes& out, const std::string& name) {
  out.insert(out.end(), name.begin(), name.end());
  out.insert(out.end(), kOnsNameField - name.size(), 0);
}

// The whole field must lie within the file, which DecodeOns ensures by checking the file size
// first. Bytes behind the first zero are ignored.
std::string GetName(const Bytes& file, size_t offset, const std::string& path) {
  const uint8_t* field = file.data() + offset;
  const void* end = std::memchr(field, 0, kOnsNameField);
  if (end == nullptr) {
    throw ToolError(path + ": damaged: the name field at byte " + std::to_string(offset) +
                    " has no terminating zero byte");
  }
  return std::string(reinterpret_cast<const char*>(field), static_cast<const uint8_t*>(end) - field);
}

void NameWarnings(const OnsRecord& r, const std::string& where, std::vector<std::string>& warn) {
  for (const auto& [name, what] : {std::pair{&r.shortName, "short_name"}, std::pair{&r.longName, "long_name"}}) {
    if (name->empty()) warn.push_back(where + ": warning: an empty " + what + ": the phone shows no name");
    if (!IsUtf8(*name)) {
      warn.push_back(where + ": warning: the " + what + " " + Quoted(*name) +
                     " is not valid UTF-8: the phone shows the bytes as they are");
    }
  }
}

std::string Code(const OnsRecord& r) {
  // The width comes from the row, so MNC 5 prints as "05" with mncDigits 2 and as "005" with 3.
  char code[16];
  std::snprintf(code, sizeof(code), "%03d,%0*d", r.mcc, r.mncDigits, r.mnc);
  return code;
}

// One record answers both the 5- and the 6-digit code of its numbers, and
// the first record of a code wins: a later row with the same numbers is
// never found.
void CodeWarnings(const std::vector<OnsRecord>& records, const std::string& path, std::vector<std::string>& warn) {
  // The key holds numbers, not digits, so MNC "01" and "001" meet in one entry. The pointers refer
  // to elements of records, which must not change meanwhile.
  std::map<std::pair<int, int>, const OnsRecord*> first;
  for (const OnsRecord& r : records) {
    // emplace leaves an existing entry alone, so a third row with the same numbers is also
    // compared with the first, not with the second.
    auto [it, fresh] = first.emplace(std::pair{r.mcc, r.mnc}, &r);
    if (fresh) continue;
    const OnsRecord& earlier = *it->second;
    std::string head = At(path, r.line) + ": warning: " + Code(r) + " ";
    if (earlier.mncDigits == r.mncDigits) {
      warn.push_back(head + "repeats line " + std::to_string(earlier.line) +
                     ": the first record wins, this row is never found");
    } else {
      char both[32];
      // Rows with equal numbers but different digit counts have an MNC below 100, so both forms
      // can be written: MCC 1 and MNC 1 give "00101 and 001001".
      std::snprintf(both, sizeof(both), "%03d%02d and %03d%03d", r.mcc, r.mnc, r.mcc, r.mnc);
      warn.push_back(head + "collides with " + Code(earlier) + " of line " + std::to_string(earlier.line) +
                     ": one record answers both " + both + ", so this row is never found");
    }
  }
}

}  // namespace

std::vector<OnsRecord> ReadOnsCsv(const std::string& path, std::vector<std::string>* diagnostics) {
  CsvTable table(path);
  std::vector<OnsRecord> records;
  std::vector<std::string> ignored;
  // Without diagnostics the warnings go to a local list and are dropped, so the code below need
  // not test for null each time.
  std::vector<std::string>& warn = diagnostics != nullptr ? *diagnostics : ignored;
  // Done before Header, so that the mark does not stand in front of the first column name.
  if (table.StripByteOrderMark()) {
    warn.push_back(At(path, 1) + ": warning: a UTF-8 byte-order mark, skipped (save the file as UTF-8 without it)");
  }
  table.Header(kOnsCsvHeader);
  auto readRow = [&](const CsvRow& row) {
    const std::vector<std::string>& f = row.fields;
    const std::string& where = row.where;
    if (f[0].size() != 3 || !AllDigits(f[0])) throw ToolError(where + ": bad mcc '" + f[0] + "' (3 digits)");
    if ((f[1].size() != 2 && f[1].size() != 3) || !AllDigits(f[1])) {
      throw ToolError(where + ": bad mnc '" + f[1] + "' (2 or 3 digits)");
    }
    // Compared as text, so "02" is refused for a two-digit MNC although the number would match.
    if (f[2] != std::to_string(f[1].size())) {
      throw ToolError(where + ": mnc_digits '" + f[2] + "' does not match mnc '" + f[1] + "'");
    }
    // Both names are checked while the record is being built, so a row with a bad name adds
    // nothing to records.
    records.push_back(OnsRecord{std::stoi(f[0]), std::stoi(f[1]), CheckedName(f[3], "short_name", where),
                                CheckedName(f[4], "long_name", where), row.line,
                                static_cast<int>(f[1].size())});
    NameWarnings(records.back(), where, warn);
  };
  for (;;) {
    // Declared outside the try block so that the handler can still use the row's place.
    CsvRow row;
    // One try per row: with diagnostics a bad row is reported and reading goes on with the next.
    // Header is called outside it, so an error thrown there ends the reading in either mode.
    try {
      if (!table.Next(&row)) break;
      readRow(row);
    } catch (const ToolError& e) {
      if (diagnostics == nullptr) throw;
      diagnostics->push_back(ErrorDiagnostic(e, row.where));
    }
  }
  // Runs once the rows are in, as it compares them with each other. Rows in error are not in
  // records and take no part.
  CodeWarnings(records, path, warn);
  return records;
}

Bytes EncodeOns(const std::vector<OnsRecord>& records, const std::string& source) {
  if (records.empty()) throw ToolError(source + ": no operator records (the library reads no empty ons.bin)");
  if (records.size() > kOnsMaxFileSize / kOnsRecordSize) {
    throw ToolError(source + ": " + std::to_string(records.size()) + " records do not fit in " +
                    std::to_string(kOnsMaxFileSize) + " bytes (at most " +
                    std::to_string(kOnsMaxFileSize / kOnsRecordSize) + ")");
  }
  Bytes out;
  out.reserve(records.size() * kOnsRecordSize);
  for (const OnsRecord& r : records) {
    // The fields are appended in the order MCC, MNC, short name, long name, without using the
    // offsets; DecodeOns reads by the kOns...Offset constants, so the two must agree.
    PutLe32(out, static_cast<uint32_t>(r.mcc));
    PutLe32(out, static_cast<uint32_t>(r.mnc));
    PutName(out, r.shortName);
    PutName(out, r.longName);
  }
  return out;
}

std::vector<OnsRecord> DecodeOns(const Bytes& file, const std::string& path) {
  if (file.empty() || file.size() > kOnsMaxFileSize) {
    throw ToolError(path + ": damaged: " + std::to_string(file.size()) + " bytes (the library reads 1 to " +
                    std::to_string(kOnsMaxFileSize) + ")");
  }
  // Past this check each step of the loop below has a full record in front of it, so the reads at
  // fixed offsets stay inside the file.
  if (file.size() % kOnsRecordSize != 0) {
    throw ToolError(path + ": damaged: " + std::to_string(file.size()) + " bytes is not a whole number of " +
                    std::to_string(kOnsRecordSize) + "-byte records (" + std::to_string(file.size() % kOnsRecordSize) +
                    " bytes left over at byte " + std::to_string(file.size() - file.size() % kOnsRecordSize) + ")");
  }
  std::vector<OnsRecord> records;
  for (size_t at = 0; at < file.size(); at += kOnsRecordSize) {
    int32_t mcc = static_cast<int32_t>(GetLe32(file.data() + at + kOnsMccOffset));
    int32_t mnc = static_cast<int32_t>(GetLe32(file.data() + at + kOnsMncOffset));
    // A stored value of 0x80000000 or more turns negative in the cast and is caught by the tests
    // against 0.
    if (mcc < 0 || mcc > 999 || mnc < 0 || mnc > 999) {
      throw ToolError(path + ": damaged: the record at byte " + std::to_string(at) + " has mcc " + std::to_string(mcc) +
                      " and mnc " + std::to_string(mnc) + " (0 to 999 each)");
    }
    // The digit count is not stored, so it is derived from the number: an MNC once written "005"
    // comes back with 2 digits.
    records.push_back(OnsRecord{mcc, mnc, GetName(file, at + kOnsShortOffset, path),
                                GetName(file, at + kOnsLongOffset, path), 0, mnc < 100 ? 2 : 3});
  }
  return records;
}

std::string OnsCsv(const std::vector<OnsRecord>& records) {
  std::string text = std::string(kOnsCsvHeader) + "\n";
  for (const OnsRecord& r : records) {
    char codes[32];
    // Taken from the number even where r.mncDigits says otherwise, so records from a CSV file and
    // from a binary file print alike.
    int digits = r.mnc < 100 ? 2 : 3;
    std::snprintf(codes, sizeof(codes), "%03d,%0*d,%d,", r.mcc, digits, r.mnc, digits);
    text += codes + CsvField(r.shortName) + "," + CsvField(r.longName) + "\n";
  }
  return text;
}

}  // namespace kvsim
