#include "formats/MarkupBound.h"

#include <cstdint>
#include <cstring>

#include "formats/TagBits.h"
#include "formats/XmlMarkup.h"

namespace kvril {

// Why the bound holds. When a '>' follows every '<' before the next '<',
// each '<' begins a segment that runs to the first '>' after it. The exact
// pass begins each markup at a '<' (a text runs to the next '<'), and
// ends it at or past that segment's '>': a comment or other "<!" or "<?"
// markup at a '>' of its terminator, a tag at the first '>' outside its
// quoted values, which is the segment's own when its quotes are of one
// kind and even in number.
// So each tag's attributes are among its segment's '='; the nodes are at
// most a markup per '<', a text before each markup and one after the
// last, and an attribute per '='. A NUL, where the exact pass stops, can
// only make it count less.
//
// A segment within one block spans at most 64 bytes and so carries fewer
// '=' than the limit; only those that cross into the next block are
// counted on.

namespace {

// The state carried from one block to the next.
struct Carry {
  uint64_t inSegment = 0;  // all ones when a segment is open
  uint64_t oddQuotes = 0;  // all ones when the open segment has an odd number of quotes
  size_t equals = 0;       // of the open segment, so far
};

TagBits BlockAt(const char* bytes, size_t left) {
  if (left >= kTagBitsSpan) return TagBitsOf(bytes);
  // Zero bytes are none of the bytes sought.
  char padded[kTagBitsSpan] = {};
  std::memcpy(padded, bytes, left);
  return TagBitsOf(padded);
}

}  // namespace

bool MarkupSurelyWithinLimits(const char* bytes, size_t size) {
  Carry carry;
  uint64_t faults = 0;  // a '<' within a segment, or a segment closed on an odd quote
  uint64_t doubles = 0;  // any quote of each kind within a segment
  uint64_t singles = 0;
  size_t opens = 0;
  size_t equals = 0;  // within segments
  for (size_t at = 0; at < size; at += kTagBitsSpan) {
    const TagBits block = BlockAt(bytes + at, size - at);
    // Where the '<' and '>' so far are odd in number: within a segment, or
    // after a stray '>' in a text, which only counts more. Every '<' must
    // come where they are even.
    const uint64_t inside = PrefixParity(block.opens | block.closes) ^ carry.inSegment;
    faults |= block.opens & ((inside << 1) | (carry.inSegment & 1));
    doubles |= block.doubles & inside;
    singles |= block.singles & inside;
    // With one kind of quote in every segment (checked at the end), the
    // quotes of both kinds are paired alike.
    const uint64_t odd = PrefixParity((block.doubles | block.singles) & inside) ^ carry.oddQuotes;
    faults |= odd & block.closes;
    const uint64_t blockEquals = block.equals & inside;
    opens += static_cast<size_t>(BitCount(block.opens));
    equals += static_cast<size_t>(BitCount(blockEquals));
    if (carry.inSegment != 0) {
      // The open segment runs to the block's first '>', or through it.
      carry.equals += static_cast<size_t>(BitCount(blockEquals & (LowestBit(block.closes) - 1)));
      if (carry.equals > kMaxXmlAttributes) return false;
    }
    carry.inSegment = 0 - (inside >> (kTagBitsSpan - 1));
    carry.oddQuotes = 0 - (odd >> (kTagBitsSpan - 1));
    // A segment left open that began here counts from its '<'; one that
    // began before has had this block counted.
    if (carry.inSegment != 0 && block.opens != 0) {
      carry.equals = static_cast<size_t>(BitCount(blockEquals >> (kTagBitsSpan - 1 - __builtin_clzll(block.opens))));
    }
  }
  if (faults != 0 || (doubles != 0 && singles != 0)) return false;
  return 2 * opens + 1 + equals <= kMaxXmlNodes;
}

}  // namespace kvril
