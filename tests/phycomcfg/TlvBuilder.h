// Builds "phycomcfg.bin" content for tests. 16-bit fields are written
// little-endian, low byte first.
#ifndef KVRIL_TESTS_PHYCOMCFG_TLVBUILDER_H
#define KVRIL_TESTS_PHYCOMCFG_TLVBUILDER_H

#include <cstdint>
#include <string>
#include <vector>

namespace pcctest {

constexpr uint8_t kTagName = 2;
constexpr uint8_t kTagCmd = 3;
constexpr uint8_t kTagBitmap = 4;

class TlvBuilder {
 public:
  TlvBuilder& U8(uint8_t v) {
    bytes_.push_back(static_cast<char>(v));
    return *this;
  }
  TlvBuilder& U16(uint16_t v) {
    bytes_.push_back(static_cast<char>(v & 0xFF));
    bytes_.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  TlvBuilder& Raw(const std::string& s) {
    bytes_ += s;
    return *this;
  }
  TlvBuilder& Header(uint8_t version, uint8_t tag = 0x01, uint16_t len = 0x000D) { return U8(version).U8(tag).U16(len); }
  // A diag cmd TLV.
  TlvBuilder& Cmd(const std::string& cmd) { return U8(kTagCmd).U16(static_cast<uint16_t>(cmd.size())).Raw(cmd); }
  TlvBuilder& Cmds(const std::vector<std::string>& cmds) {
    for (const std::string& c : cmds) Cmd(c);
    return *this;
  }
  // Bitmap form; the length counts cmdNum and the bitmap.
  TlvBuilder& BitmapRecord(uint16_t bitmap, const std::vector<std::string>& cmds) {
    return U8(kTagBitmap).U16(3).U8(static_cast<uint8_t>(cmds.size())).U16(bitmap).Cmds(cmds);
  }
  // Name form; the length counts cmdNum and the name.
  TlvBuilder& NameRecord(const std::string& name, const std::vector<std::string>& cmds) {
    return U8(kTagName).U16(static_cast<uint16_t>(1 + name.size())).U8(static_cast<uint8_t>(cmds.size())).Raw(name)
        .Cmds(cmds);
  }
  const std::string& str() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace pcctest

#endif  // KVRIL_TESTS_PHYCOMCFG_TLVBUILDER_H
