#include "frame/KvrCloudXml.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "frame/KvrLog.h"
#include "frame/RegularFile.h"

namespace kvril {

namespace {

// Where a pass over a file's bytes stands, and the nodes it has counted.
struct Pass {
  const char* p;
  const char* end;
  size_t nodes;
};

enum class Markup { kWithinLimits, kTooManyNodes, kTooManyAttributes };

// The markup that tinyxml2 reads to a terminator of its own, by how it
// begins after the '<', in the order tinyxml2 tells them apart: a comment,
// a CDATA section, a declaration, other "<!" markup. Each is one node.
struct Delimited {
  std::string_view open;
  std::string_view close;
};
constexpr Delimited kDelimited[] = {{"!--", "-->"}, {"![CDATA[", "]]>"}, {"?", "?>"}, {"!", ">"}};

// White space as tinyxml2 skips it between markup.
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

size_t Left(const Pass& pass) { return static_cast<size_t>(pass.end - pass.p); }

// Passes over the text before the next '<' (or the end): one node, unless it
// is white space only, which tinyxml2 builds no node for.
void PassText(Pass& pass) {
  while (pass.p < pass.end && IsXmlSpace(*pass.p)) ++pass.p;
  if (pass.p == pass.end || *pass.p == '<') return;
  ++pass.nodes;
  const void* next = std::memchr(pass.p, '<', Left(pass));
  pass.p = next != nullptr ? static_cast<const char*>(next) : pass.end;
}

// Passes over a tag to its '>', the element a node. tinyxml2 reads
// attributes on end tags too, so both are counted: every '=' outside a
// quoted value begins one (tinyxml2 takes no attribute without one). An end
// tag's element is dropped as soon as it is read, unless the tag closes with
// "/>": tinyxml2 keeps that as an element of its own. False when there are
// more than kMaxXmlAttributes attributes.
bool PassTag(Pass& pass, bool endTag) {
  if (!endTag) ++pass.nodes;
  size_t attributes = 0;
  for (; pass.p < pass.end; ++pass.p) {
    const char c = *pass.p;
    if (c == '>') {
      if (endTag && pass.p[-1] == '/') ++pass.nodes;
      ++pass.p;
      return true;
    }
    if (c == '"' || c == '\'') {
      const void* close = std::memchr(pass.p + 1, c, Left(pass) - 1);
      if (close == nullptr) break;
      pass.p = static_cast<const char*>(close);
    } else if (c == '=') {
      if (++attributes > kMaxXmlAttributes) return false;
      ++pass.nodes;
    }
  }
  pass.p = pass.end;
  return true;
}

// Passes over the markup that follows a '<'; false when it is a tag with
// too many attributes.
bool PassMarkup(Pass& pass) {
  for (const Delimited& markup : kDelimited) {
    if (Left(pass) < markup.open.size() || std::memcmp(pass.p, markup.open.data(), markup.open.size()) != 0) continue;
    ++pass.nodes;
    pass.p += markup.open.size();
    const void* close = memmem(pass.p, Left(pass), markup.close.data(), markup.close.size());
    pass.p = close != nullptr ? static_cast<const char*>(close) + markup.close.size() : pass.end;
    return true;
  }
  const bool endTag = Left(pass) > 0 && *pass.p == '/';
  if (endTag) ++pass.p;
  return PassTag(pass, endTag);
}

Markup PassFile(const char* bytes, size_t size) {
  Pass pass = {bytes, bytes + size, 0};
  for (PassText(pass); pass.p < pass.end; PassText(pass)) {
    ++pass.p;  // the '<'
    if (!PassMarkup(pass)) return Markup::kTooManyAttributes;
    if (pass.nodes > kMaxXmlNodes) return Markup::kTooManyNodes;
  }
  return pass.nodes > kMaxXmlNodes ? Markup::kTooManyNodes : Markup::kWithinLimits;
}

struct FreeDeleter {
  void operator()(char* bytes) const { std::free(bytes); }
};

}  // namespace

bool MarkupWithinLimits(const char* caller, const char* path, const char* bytes, size_t size) {
  switch (PassFile(bytes, size)) {
    case Markup::kWithinLimits:
      return true;
    case Markup::kTooManyNodes:
      KVR_LOGE("%s: %s has more than %zu nodes", caller, path, kMaxXmlNodes);
      return false;
    case Markup::kTooManyAttributes:
      KVR_LOGE("%s: %s has an element with more than %zu attributes", caller, path, kMaxXmlAttributes);
      return false;
  }
  return false;
}

bool LoadCloudXml(const char* caller, const char* path, tinyxml2::XMLDocument& doc) {
  WholeFile file = ReadRegularFileAtMost(caller, path, kMaxCloudXmlSize);
  // Freed on every path, also when tinyxml2 runs out of memory.
  std::unique_ptr<char, FreeDeleter> bytes(file.data);
  switch (file.status) {
    case WholeFileStatus::kRead:
      return MarkupWithinLimits(caller, path, bytes.get(), file.length) &&
             doc.Parse(bytes.get(), file.length) == tinyxml2::XML_SUCCESS;
    case WholeFileStatus::kTooLarge:
      LogFileTooLarge(caller, path, file.fileSize, kMaxCloudXmlSize);
      return false;
    case WholeFileStatus::kNoMemory:
      throw std::bad_alloc();
    default:  // missing, not regular, empty or unreadable: nothing to parse
      return false;
  }
}

}  // namespace kvril
