// kvril-sim check's reading of arbitrary XML, the part that needs no
// library: the limits applied before the parse, the parse, the columns of
// every element and attribute, the kind told from the file, and the number
// readings of every value.
#include <tinyxml2.h>

#include <cstdint>

#include "Check.h"
#include "SimFuzzSupport.h"

namespace {

void Walk(const kvsim::CheckedFile& file, const tinyxml2::XMLElement* element) {
  for (; element != nullptr; element = element->NextSiblingElement()) {
    (void)file.Column(*element);
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
      (void)file.Column(*element, *a);
      (void)kvsim::IsWholeInt(a->Value());
    }
    Walk(file, element->FirstChildElement());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::ReadAsFile("cloud.xml", data, size, [](const std::string& path) {
    kvsim::CheckedFile file(path);
    if (!file.Parsed()) return;
    (void)kvsim::KindOf(file);
    Walk(file, file.Doc().FirstChildElement());
  });
  return 0;
}
