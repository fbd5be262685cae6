// Byte order of the binary files the tool writes and reads, stated once:
// "ons.bin" integers are 32-bit little-endian, "phycomcfg.bin" integers are
// 16-bit little-endian, device-tree cells are 32-bit big-endian. Fields are
// composed byte by byte, never by copying structures.
#ifndef KVRIL_TOOLS_SIM_BYTEORDER_H
#define KVRIL_TOOLS_SIM_BYTEORDER_H

#include <cstdint>
#include <vector>

namespace kvsim {

using Bytes = std::vector<uint8_t>;

inline void PutLe16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutLe32(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
}

inline void PutBe32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
}

inline uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_BYTEORDER_H
