// A proof, taken 64 bytes at once with no state machine, that a cloud XML
// file is within the limits of XmlMarkup.h: what the exact pass would
// count is bounded from the file's brackets, quotes and '=' alone. Real
// files hold the proof; a file it cannot settle is left to the exact pass.
//
// Ownership: reads the caller's bytes and keeps nothing.
#ifndef KVRIL_SRC_FORMATS_MARKUPBOUND_H
#define KVRIL_SRC_FORMATS_MARKUPBOUND_H

#include <cstddef>

namespace kvril {

// True only when PassMarkup would find the bytes within its limits. It
// holds for a file where a '>' follows every '<' before the next '<' (each
// "segment" from a '<' to the first '>' after it then holds the whole of
// any tag that begins there), whose segments quote one way only, in pairs,
// and carry at most kMaxXmlAttributes '=' each and at most kMaxXmlNodes
// nodes in all (two per '<', one per '=', one more). False says nothing:
// the exact pass must decide.
bool MarkupSurelyWithinLimits(const char* bytes, size_t size);

}  // namespace kvril

#endif  // KVRIL_SRC_FORMATS_MARKUPBOUND_H
