#include "formats/AtoiText.h"

#include <climits>
#include <cstdint>

namespace kvril {

namespace {

// Largest magnitude that strtol's 64-bit long holds with each sign.
constexpr uint64_t kMaxPositive = static_cast<uint64_t>(INT64_MAX);
constexpr uint64_t kMaxNegative = kMaxPositive + 1;

// isspace of the C locale, whatever the signedness of char.
bool IsCSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The int whose two's-complement bits are `bits`.
int FromLowBits(uint32_t bits) {
  if (bits <= static_cast<uint32_t>(INT_MAX)) return static_cast<int>(bits);
  return static_cast<int>(bits - static_cast<uint32_t>(INT_MAX) - 1u) + INT_MIN;
}

}  // namespace

int AtoiText(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  // strtol saturates at LONG_MAX or LONG_MIN; later digits change nothing.
  const uint64_t limit = negative ? kMaxNegative : kMaxPositive;
  uint64_t magnitude = 0;
  for (; IsDigit(*p); ++p) {
    const unsigned int digit = *p - '0';
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  // Unsigned negation is the two's complement of the long strtol returns.
  const uint64_t value = negative ? 0 - magnitude : magnitude;
  return FromLowBits(static_cast<uint32_t>(value));
}

}  // namespace kvril
