// The bytes of 64 that a tag of XML markup is read for, found at once: with
// the vector unit on x86-64 (SSE2) and AArch64 (NEON), a byte at a time
// elsewhere.
//
// Ownership: reads the caller's 64 bytes and keeps nothing.
#ifndef KVRIL_SRC_FORMATS_TAGBITS_H
#define KVRIL_SRC_FORMATS_TAGBITS_H

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace kvril {

inline constexpr int kTagBitsSpan = 64;

// One bit a byte, byte i of the 64 at bit i.
struct TagBits {
  uint64_t closes = 0;   // '>'
  uint64_t equals = 0;   // '='
  uint64_t doubles = 0;  // '"'
  uint64_t singles = 0;  // '\''
};

#if defined(__SSE2__)

// The bits of the bytes of v[0..3] that equal c.
inline uint64_t BitsOf(const __m128i v[4], char c) {
  const __m128i wanted = _mm_set1_epi8(c);
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], wanted)));
    bits |= static_cast<uint64_t>(mask) << (16 * i);
  }
  return bits;
}

inline TagBits TagBitsOf(const char* bytes) {
  __m128i v[4];
  for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
  TagBits bits;
  bits.closes = BitsOf(v, '>');
  bits.equals = BitsOf(v, '=');
  bits.doubles = BitsOf(v, '"');
  bits.singles = BitsOf(v, '\'');
  return bits;
}

#elif defined(__aarch64__)

// The 64 comparison results (0xff or 0) of v[0..3] as bits.
inline uint64_t BitsOf(const uint8x16_t v[4]) {
  const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t low = vpaddq_u8(vandq_u8(v[0], weights), vandq_u8(v[1], weights));
  const uint8x16_t high = vpaddq_u8(vandq_u8(v[2], weights), vandq_u8(v[3], weights));
  const uint8x16_t all = vpaddq_u8(low, high);
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(all, all)), 0);
}

// The bits of the bytes of v[0..3] that equal c.
inline uint64_t BitsOf(const uint8x16_t v[4], char c) {
  const uint8x16_t wanted = vdupq_n_u8(static_cast<uint8_t>(c));
  const uint8x16_t equal[4] = {vceqq_u8(v[0], wanted), vceqq_u8(v[1], wanted), vceqq_u8(v[2], wanted),
                               vceqq_u8(v[3], wanted)};
  return BitsOf(equal);
}

inline TagBits TagBitsOf(const char* bytes) {
  uint8x16_t v[4];
  for (int i = 0; i < 4; ++i) v[i] = vld1q_u8(reinterpret_cast<const uint8_t*>(bytes) + 16 * i);
  TagBits bits;
  bits.closes = BitsOf(v, '>');
  bits.equals = BitsOf(v, '=');
  bits.doubles = BitsOf(v, '"');
  bits.singles = BitsOf(v, '\'');
  return bits;
}

#else

inline TagBits TagBitsOf(const char* bytes) {
  TagBits bits;
  for (int i = 0; i < kTagBitsSpan; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    bits.closes |= bytes[i] == '>' ? bit : 0;
    bits.equals |= bytes[i] == '=' ? bit : 0;
    bits.doubles |= bytes[i] == '"' ? bit : 0;
    bits.singles |= bytes[i] == '\'' ? bit : 0;
  }
  return bits;
}

#endif

}  // namespace kvril

#endif  // KVRIL_SRC_FORMATS_TAGBITS_H
