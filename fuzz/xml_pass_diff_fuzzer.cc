// The pass over a cloud XML file's bytes held against tinyxml2 on the same
// bytes: for a file the pass accepts and tinyxml2 reads, the document holds
// exactly the nodes the pass counted (less the attributes of end tags, which
// tinyxml2 reads and drops with them), and no element more attributes than
// the pass counted on one tag. Without counts asked for, the pass gives the
// same verdict (the bound settles only files within the limits).
#include <tinyxml2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "formats/XmlMarkup.h"

namespace {

struct Built {
  size_t nodes = 0;
  size_t mostAttributes = 0;
};

void Count(const tinyxml2::XMLNode* node, Built& built) {
  for (; node != nullptr; node = node->NextSibling()) {
    ++built.nodes;
    if (const tinyxml2::XMLElement* element = node->ToElement()) {
      size_t attributes = 0;
      for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) ++attributes;
      built.nodes += attributes;
      if (attributes > built.mostAttributes) built.mostAttributes = attributes;
    }
    Count(node->FirstChild(), built);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  kvril::MarkupCounts counts;
  const kvril::Markup verdict = kvril::PassMarkup(bytes, size, &counts);
  if (kvril::PassMarkup(bytes, size) != verdict) {
    std::fprintf(stderr, "the pass without counts gives another verdict\n");
    std::abort();
  }
  if (verdict != kvril::Markup::kWithinLimits) return 0;
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(bytes, size) != tinyxml2::XML_SUCCESS) return 0;
  Built built;
  Count(doc.FirstChild(), built);
  if (built.nodes != counts.nodes - counts.endTagAttributes || built.mostAttributes > counts.mostAttributes) {
    std::fprintf(stderr, "pass: %zu nodes (%zu end-tag attributes), at most %zu attributes; tinyxml2: %zu, %zu\n",
                 counts.nodes, counts.endTagAttributes, counts.mostAttributes, built.nodes, built.mostAttributes);
    std::abort();
  }
  return 0;
}
