// Bytes to hexadecimal text and back: two digits a byte, high half first.
// Bytes are handled as unsigned char so that values 0x80 and above convert
// alike whatever the signedness of plain char.
#include "KvrFrame.h"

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

}  // namespace

void KvrHexToStr(char* text, const char* bytes, int byteCount) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  int pos = 0;
  for (int i = 0; i < byteCount; ++i) {
    text[pos++] = kDigits[in[i] >> 4];
    text[pos++] = kDigits[in[i] & 0x0F];
  }
  text[pos] = '\0';
}

// A text shorter than 2 * byteCount digits is read up to its terminator and
// no further: the missing digits count as 0, so every one of the byteCount
// bytes is still written.
void KvrStrToHex(char* bytes, const char* text, int byteCount) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  auto next = [&in]() -> unsigned int { return *in == '\0' ? 0 : DigitValue(*in++); };
  for (int i = 0; i < byteCount; ++i) {
    unsigned int high = next();
    unsigned int low = next();
    bytes[i] = static_cast<char>(high * 16 + low);
  }
}
