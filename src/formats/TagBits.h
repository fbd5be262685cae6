// The bytes of 64 that the markup of an XML file is read for (where tags
// begin and end, their '=' and quotes), found at once: with the vector unit
// on x86-64 (SSE2) and AArch64 (NEON), a byte at a time elsewhere; and the
// few operations on their bits that the passes over the markup share.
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
  uint64_t opens = 0;    // '<'
  uint64_t closes = 0;   // '>'
  uint64_t equals = 0;   // '='
  uint64_t doubles = 0;  // '"'
  uint64_t singles = 0;  // '\''
};

#if defined(__SSE2__) || defined(__aarch64__)

#if defined(__SSE2__)

using Vector = __m128i;

inline Vector LoadVector(const char* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }

// The bits of the bytes of v[0..3] that equal c.
inline uint64_t BitsOf(const Vector v[4], char c) {
  const __m128i wanted = _mm_set1_epi8(c);
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], wanted)));
    bits |= static_cast<uint64_t>(mask) << (16 * i);
  }
  return bits;
}

#else

using Vector = uint8x16_t;

inline Vector LoadVector(const char* bytes) { return vld1q_u8(reinterpret_cast<const uint8_t*>(bytes)); }

// The bits of the bytes of v[0..3] that equal c: each comparison result
// (0xff or 0) weighed by its bit within its group of eight, the groups
// added up pairwise.
inline uint64_t BitsOf(const Vector v[4], char c) {
  const uint8x16_t wanted = vdupq_n_u8(static_cast<uint8_t>(c));
  const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  uint8x16_t weighed[4];
  for (int i = 0; i < 4; ++i) weighed[i] = vandq_u8(vceqq_u8(v[i], wanted), weights);
  const uint8x16_t all = vpaddq_u8(vpaddq_u8(weighed[0], weighed[1]), vpaddq_u8(weighed[2], weighed[3]));
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(all, all)), 0);
}

#endif

inline TagBits TagBitsOf(const char* bytes) {
  Vector v[4];
  for (int i = 0; i < 4; ++i) v[i] = LoadVector(bytes + 16 * i);
  TagBits bits;
  bits.opens = BitsOf(v, '<');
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
    bits.opens |= bytes[i] == '<' ? bit : 0;
    bits.closes |= bytes[i] == '>' ? bit : 0;
    bits.equals |= bytes[i] == '=' ? bit : 0;
    bits.doubles |= bytes[i] == '"' ? bit : 0;
    bits.singles |= bytes[i] == '\'' ? bit : 0;
  }
  return bits;
}

#endif

inline uint64_t LowestBit(uint64_t bits) { return bits & (~bits + 1); }

// Bit i set when an odd number of the bits at or below i are set: of the
// bits of quotes, the bytes from an opening quote up to its closing one.
inline uint64_t PrefixParity(uint64_t bits) {
  for (int shift = 1; shift < kTagBitsSpan; shift *= 2) bits ^= bits << shift;
  return bits;
}

// The bits set. Baseline x86-64 has no instruction for it, and the
// compiler's stand-in is a call.
inline int BitCount(uint64_t bits) {
#if defined(__POPCNT__) || defined(__aarch64__)
  return __builtin_popcountll(bits);
#else
  bits -= (bits >> 1) & 0x5555555555555555;
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0f;
  return static_cast<int>((bits * 0x0101010101010101) >> 56);
#endif
}

}  // namespace kvril

#endif  // KVRIL_SRC_FORMATS_TAGBITS_H
