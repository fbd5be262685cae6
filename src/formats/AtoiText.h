// The int that the platform's atoi gives for a text.
//
// Ownership: reads the caller's terminated text and keeps nothing.
#ifndef KVRIL_SRC_FORMATS_ATOITEXT_H
#define KVRIL_SRC_FORMATS_ATOITEXT_H

namespace kvril {

// Exactly (int)strtol(text, NULL, 10) of a 64-bit long: leading white space
// skipped, an optional sign, decimal digits up to the first other character,
// 0 without digits. A number beyond the 64-bit range is LONG_MAX or LONG_MIN,
// and the int is the low 32 bits of that long, so "4294967295" gives -1 and
// "2147483648" gives INT_MIN. Computed without undefined behaviour.
int AtoiText(const char* text);

}  // namespace kvril

#endif  // KVRIL_SRC_FORMATS_ATOITEXT_H
