// Builds "ons.bin" content for tests: 264-byte records, integers written
// little-endian byte by byte, names zero-padded to their 128-byte fields.
#ifndef KVRIL_TESTS_OPERATORNAME_ONSBUILDER_H
#define KVRIL_TESTS_OPERATORNAME_ONSBUILDER_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace onstest {

constexpr size_t kRecordSize = 264;
constexpr size_t kNameField = 128;

struct Record {
  int32_t mcc;
  int32_t mnc;
  std::string shortOns;  // 128 bytes: a field without terminator
  std::string longOns;
};

inline void PutLe32(std::string* out, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<char>((v >> shift) & 0xFF));
}

inline void PutName(std::string* out, const std::string& name) {
  if (name.size() > kNameField) throw std::invalid_argument("name longer than its field");
  *out += name;
  out->append(kNameField - name.size(), '\0');
}

inline std::string RecordBytes(const Record& r) {
  std::string out;
  PutLe32(&out, r.mcc);
  PutLe32(&out, r.mnc);
  PutName(&out, r.shortOns);
  PutName(&out, r.longOns);
  return out;
}

inline std::string OnsBin(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) out += RecordBytes(r);
  return out;
}

}  // namespace onstest

#endif  // KVRIL_TESTS_OPERATORNAME_ONSBUILDER_H
