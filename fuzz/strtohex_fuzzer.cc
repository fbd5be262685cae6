// Hexadecimal text to bytes on fuzzed text (held in a block of exactly its
// size, terminator included) and byte counts that may exceed the text. The
// bytes must survive a round trip through their own hexadecimal text.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KvrFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int byteCount = data[0];
  std::vector<char> text(data + 1, data + size);
  text.push_back('\0');
  std::vector<char> bytes(static_cast<size_t>(byteCount));
  KvrStrToHex(bytes.data(), text.data(), byteCount);

  std::vector<char> hex(2 * bytes.size() + 1);
  KvrHexToStr(hex.data(), bytes.data(), byteCount);
  std::vector<char> back(bytes.size());
  KvrStrToHex(back.data(), hex.data(), byteCount);
  if (back != bytes) __builtin_trap();

  // Text that is all digits comes back as the same digits, upper case.
  size_t digits = 2 * bytes.size();
  bool allHex = text.size() > digits;
  for (size_t i = 0; allHex && i < digits; ++i) allHex = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
  for (size_t i = 0; allHex && i < digits; ++i) {
    if (hex[i] != std::toupper(static_cast<unsigned char>(text[i]))) __builtin_trap();
  }
  return 0;
}
