// Bytes to hexadecimal text and back: two digits a byte, high half first.
// Bytes are handled as unsigned char so that values 0x80 and above convert
// alike whatever the signedness of plain char.
#include "KvrFrame.h"

#include <cstddef>

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Value of one hexadecimal digit of either case; any other character
// (the terminator included) counts as 0.
unsigned int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// A count of zero or less converts nothing. Sizes are size_t: the text of
// 2^30 bytes or more is longer than an int can index.
size_t ByteCountOf(int byteCount) { return byteCount > 0 ? static_cast<size_t>(byteCount) : 0; }

}  // namespace

void KvrHexToStr(char* text, const char* bytes, int byteCount) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  const size_t count = ByteCountOf(byteCount);
  char* out = text;
  for (size_t i = 0; i < count; ++i) {
    *out++ = kDigits[in[i] >> 4];
    *out++ = kDigits[in[i] & 0x0F];
  }
  *out = '\0';
}

// A text shorter than 2 * byteCount digits is read up to its terminator and
// no further: the missing digits count as 0, so every one of the byteCount
// bytes is still written.
void KvrStrToHex(char* bytes, const char* text, int byteCount) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  auto next = [&in]() -> unsigned int { return *in == '\0' ? 0 : DigitValue(*in++); };
  const size_t count = ByteCountOf(byteCount);
  for (size_t i = 0; i < count; ++i) {
    unsigned int high = next();
    unsigned int low = next();
    bytes[i] = static_cast<char>(high * 16 + low);
  }
}
