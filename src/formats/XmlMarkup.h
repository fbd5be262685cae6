// The limits of a cloud XML file and the pass over its bytes that enforces
// them before tinyxml2 builds anything: shared by the library's decoders and
// kvril-sim's checker, so that both refuse the same files in the same words.
//
// Ownership: the pass reads the caller's bytes and keeps nothing; it writes
// only the caller's MarkupCounts and text buffer.
#ifndef KVRIL_SRC_FORMATS_XMLMARKUP_H
#define KVRIL_SRC_FORMATS_XMLMARKUP_H

#include <cstddef>

namespace kvril {

// The limits of a cloud XML file, far above any real one: the files of the
// cloud tree are a few kilobytes to a few hundred and hold some thousands
// of nodes, each element carrying one to three attributes. tinyxml2 keeps a
// file's bytes and takes up to 121 bytes per node on top (an element's
// share of its pools; attributes and texts take less), and a decode holds
// the file twice while tinyxml2 copies it in, so the limits bound every
// decode, the decoder's own tables included, below 48 MiB of heap beyond
// what the library held before. The feature decode also copies the store it
// may have to put back, which holds one file's settings and the signal keys
// of earlier files, which are never removed.
inline constexpr size_t kMaxCloudXmlSize = 4 * 1024 * 1024;
// Nodes that tinyxml2 would build: elements, attributes, texts, comments,
// CDATA sections, declarations and other "<!" markup, each one.
inline constexpr size_t kMaxXmlNodes = 256 * 1024;
// The most attributes any element may carry: tinyxml2 checks an element's
// attributes for duplicates in time quadratic in their number.
inline constexpr size_t kMaxXmlAttributes = 64;

enum class Markup { kWithinLimits, kTooManyNodes, kTooManyAttributes };

// What the pass counted, up to where it stopped.
struct MarkupCounts {
  size_t nodes = 0;  // as tinyxml2 builds them, each end tag's attributes too
  // The attributes of end tags: tinyxml2 reads them and drops them with the
  // tag, so a document it builds holds `nodes` less these.
  size_t endTagAttributes = 0;
  size_t mostAttributes = 0;  // on one tag
};

// Counts, as tinyxml2 would read the markup, the nodes of the document and
// the attributes of each tag, never fewer than tinyxml2 builds (every '='
// in a tag outside a quoted value counts one attribute), and stops at the
// first limit passed, and where tinyxml2 stops reading: at a NUL byte, or
// after an end tag outside every element. Fills *counts when given; when
// not, a file that MarkupSurelyWithinLimits settles is not counted.
Markup PassMarkup(const char* bytes, size_t size, MarkupCounts* counts = nullptr);

// The words of a refusal as they follow the file's name, written
// (terminated, cut to fit) into text[size]: "has more than 262144 nodes",
// "has an element with more than 64 attributes", "" for kWithinLimits.
inline constexpr size_t kRefusalWordsSize = 80;
void MarkupRefusalWords(Markup verdict, char* text, size_t size);
// The same for a file of fileSize bytes above limit: "is N bytes, above the
// limit of L", as every size limit of the library is refused.
void FileTooLargeWords(size_t fileSize, size_t limit, char* text, size_t size);

}  // namespace kvril

#endif  // KVRIL_SRC_FORMATS_XMLMARKUP_H
