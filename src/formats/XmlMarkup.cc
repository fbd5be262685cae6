#include "formats/XmlMarkup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "formats/MarkupBound.h"
#include "formats/TagBits.h"

namespace kvril {

namespace {

// The markup that tinyxml2 reads to a terminator of its own, by how it
// begins after the '<', in the order tinyxml2 tells them apart: a comment,
// a CDATA section, a declaration, other "<!" markup. Each is one node.
struct Delimited {
  std::string_view open;
  std::string_view close;
};
constexpr Delimited kDelimited[] = {{"!--", "-->"}, {"![CDATA[", "]]>"}, {"?", "?>"}, {"!", ">"}};

// What the pass looks for, by byte: white space as tinyxml2 skips it between
// markup, and the bytes a tag is read for (its end, quotes and '='). Looked
// up in a table: almost every byte of a file is none of them.
enum : unsigned char { kSpace = 1, kTagStop = 2 };
struct ByteClasses {
  unsigned char of[256] = {};
  constexpr ByteClasses() {
    for (unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'}) of[c] = kSpace;
    for (unsigned char c : {'>', '"', '\'', '='}) of[c] = kTagStop;
  }
};
constexpr ByteClasses kClasses;

bool Is(unsigned char byteClass, char c) { return kClasses.of[static_cast<unsigned char>(c)] == byteClass; }

size_t Left(const char* p, const char* end) { return static_cast<size_t>(end - p); }

// The first byte at or after p that is not white space, or end.
const char* SkipSpace(const char* p, const char* end) {
  while (p < end && Is(kSpace, *p)) ++p;
  return p;
}

// The first '<' at or after p, or end: where a text ends.
const char* TextEnd(const char* p, const char* end) {
  const void* less = std::memchr(p, '<', Left(p, end));
  return less != nullptr ? static_cast<const char*>(less) : end;
}

// Past the markup at p (after its '<') that begins with '!' or '?', all of
// which kDelimited holds.
const char* PassDelimited(const char* p, const char* end) {
  for (const Delimited& markup : kDelimited) {
    if (Left(p, end) < markup.open.size() || std::memcmp(p, markup.open.data(), markup.open.size()) != 0) continue;
    p += markup.open.size();
    const void* close = memmem(p, Left(p, end), markup.close.data(), markup.close.size());
    return close != nullptr ? static_cast<const char*>(close) + markup.close.size() : end;
  }
  return end;
}

// Past the tag at p (after its '<' and any '/'), to its '>'. Counts into
// *attributes every '=' outside a quoted value: each begins one attribute
// (tinyxml2 takes no attribute without one). *selfClosed: the tag ends in
// "/>".
const char* PassTag(const char* p, const char* end, size_t* attributes, bool* selfClosed) {
  for (; p < end; ++p) {
    const char c = *p;
    if (!Is(kTagStop, c)) continue;
    if (c == '>') {
      *selfClosed = p[-1] == '/';
      return p + 1;
    }
    if (c == '=') {
      ++*attributes;
    } else {
      // A quoted value; values are short, so a loop finds their end sooner
      // than memchr.
      for (++p; p < end && *p != c;) ++p;
      if (p == end) break;
    }
  }
  return end;
}


// The bits of a tag's stops in a window of the file, kept from tag to tag:
// most tags end within 64 bytes, and the next often starts within the
// window of the last.
struct TagWindow {
  const char* base = nullptr;
  TagBits bits;
};

// PassTag from the window's bits, when the tag at p ends within the window
// and its values are quoted one way only (as the first quote in it opens):
// then a quote of the other kind is read only inside a value, and the
// quoted bytes are those between pairs of its own kind. False otherwise.
inline bool TagInWindow(const TagWindow& window, const char* p, size_t* attributes, bool* selfClosed, const char** past) {
  const auto at = static_cast<unsigned>(p - window.base);
  const uint64_t doubles = window.bits.doubles >> at;
  const uint64_t singles = window.bits.singles >> at;
  const bool doublesFirst = singles == 0 || (doubles != 0 && LowestBit(doubles) < LowestBit(singles));
  const uint64_t quotes = doublesFirst ? doubles : singles;
  const uint64_t others = doublesFirst ? singles : doubles;
  const uint64_t outside = ~PrefixParity(quotes);
  const uint64_t closes = (window.bits.closes >> at) & outside;
  if (closes == 0) return false;
  const uint64_t before = LowestBit(closes) - 1;
  if ((others & before) != 0) return false;
  *attributes += static_cast<size_t>(BitCount((window.bits.equals >> at) & outside & before));
  const int close = __builtin_ctzll(closes);
  *selfClosed = p[close - 1] == '/';
  *past = p + close + 1;
  return true;
}

// PassTag from the window when it holds the tag at p, or else from a window
// loaded at p when 64 bytes are left; null when neither holds it.
const char* PassTagAtOnce(TagWindow* window, const char* p, const char* end, size_t* attributes, bool* selfClosed) {
  const char* past;
  if (window->base != nullptr && p < window->base + kTagBitsSpan &&
      TagInWindow(*window, p, attributes, selfClosed, &past)) {
    return past;
  }
  if (Left(p, end) < kTagBitsSpan) return nullptr;
  window->base = p;
  window->bits = TagBitsOf(p);
  return TagInWindow(*window, p, attributes, selfClosed, &past) ? past : nullptr;
}

}  // namespace

// An end tag's element is dropped as soon as it is read, unless the tag
// closes with "/>": tinyxml2 keeps that as an element of its own. White
// space between markup makes no text node. The counts are kept in locals:
// stores through a pointer would make every byte be read again.
Markup PassMarkup(const char* p, size_t size, MarkupCounts* counts) {
  if (counts == nullptr && MarkupSurelyWithinLimits(p, size)) return Markup::kWithinLimits;
  // tinyxml2 reads the bytes as a terminated text: none after a NUL.
  const void* nul = std::memchr(p, '\0', size);
  const char* const end = nul != nullptr ? static_cast<const char*>(nul) : p + size;
  size_t nodes = 0;
  size_t endTagAttributes = 0;
  size_t most = 0;
  size_t depth = 0;  // of the elements open
  Markup verdict = Markup::kWithinLimits;
  TagWindow window;
  for (p = SkipSpace(p, end); p < end; p = SkipSpace(p, end)) {
    ++nodes;  // a text, delimited markup or a tag's element
    if (*p != '<') {
      p = TextEnd(p, end);
      continue;
    }
    ++p;
    if (p < end && (*p == '!' || *p == '?')) {
      p = PassDelimited(p, end);
      continue;
    }
    // tinyxml2 reads past white space to an end tag's '/'.
    const char* name = SkipSpace(p, end);
    const bool endTag = name < end && *name == '/';
    if (endTag) p = name;
    size_t attributes = 0;
    bool selfClosed = false;
    if (endTag) ++p;
    const char* past = PassTagAtOnce(&window, p, end, &attributes, &selfClosed);
    p = past != nullptr ? past : PassTag(p, end, &attributes, &selfClosed);
    if (attributes > most) most = attributes;
    if (attributes > kMaxXmlAttributes) {
      verdict = Markup::kTooManyAttributes;
      break;
    }
    nodes += attributes;
    if (!endTag && !selfClosed) ++depth;
    if (endTag && !selfClosed) {
      --nodes;
      endTagAttributes += attributes;
      // An end tag outside every element ends the document for tinyxml2,
      // which reads nothing after it.
      if (depth == 0) break;
      --depth;
    }
    if (nodes > kMaxXmlNodes) break;
  }
  if (verdict == Markup::kWithinLimits && nodes > kMaxXmlNodes) verdict = Markup::kTooManyNodes;
  if (counts != nullptr) *counts = MarkupCounts{nodes, endTagAttributes, most};
  return verdict;
}

void MarkupRefusalWords(Markup verdict, char* text, size_t size) {
  switch (verdict) {
    case Markup::kWithinLimits:
      std::snprintf(text, size, "%s", "");
      return;
    case Markup::kTooManyNodes:
      std::snprintf(text, size, "has more than %zu nodes", kMaxXmlNodes);
      return;
    case Markup::kTooManyAttributes:
      std::snprintf(text, size, "has an element with more than %zu attributes", kMaxXmlAttributes);
      return;
  }
}

void FileTooLargeWords(size_t fileSize, size_t limit, char* text, size_t size) {
  std::snprintf(text, size, "is %zu bytes, above the limit of %zu", fileSize, limit);
}

}  // namespace kvril
