// The configuration editor behind tune --write --config on arbitrary text:
// what it writes from a file tinyxml2 reads is read by tinyxml2 too, and
// its first signalSmooth section under the root holds each key at its value.
#include <tinyxml2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ConfigEdit.h"
#include "Error.h"

namespace {

const kvsim::ItemValues kItems = {{"smoothQueueSize", "12"}, {"GoodSignalThresh", "100"}};

bool Readable(const std::string& xml, tinyxml2::XMLDocument& doc) {
  return doc.Parse(xml.data(), xml.size()) == tinyxml2::XML_SUCCESS && doc.FirstChildElement() != nullptr;
}

// Whether the library reads `value` for `key` from the section: its items
// are the first child named "item" and every element after it, and of
// those whose first attribute is the key the last one wins.
bool Holds(const tinyxml2::XMLElement* section, const std::string& key, const std::string& value) {
  const char* read = nullptr;
  for (const tinyxml2::XMLElement* item = section->FirstChildElement("item"); item != nullptr;
       item = item->NextSiblingElement()) {
    const tinyxml2::XMLAttribute* first = item->FirstAttribute();
    if (first != nullptr && key == first->Name()) read = first->Value();
  }
  return read != nullptr && value == read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  std::string edited;
  try {
    edited = kvsim::SetSignalSmoothItems(xml, kItems, "tuned", "config.xml");
  } catch (const kvsim::ToolError&) {
    return 0;
  }
  tinyxml2::XMLDocument before(true, tinyxml2::PRESERVE_WHITESPACE);
  if (!Readable(xml, before)) return 0;
  tinyxml2::XMLDocument after(true, tinyxml2::PRESERVE_WHITESPACE);
  const tinyxml2::XMLElement* section =
      Readable(edited, after) ? after.FirstChildElement()->FirstChildElement("signalSmooth") : nullptr;
  for (const auto& [key, value] : kItems) {
    if (section != nullptr && Holds(section, key, value)) continue;
    std::fprintf(stderr, "the edit of a file tinyxml2 reads does not set %s:\n%s\n", key.c_str(), edited.c_str());
    std::abort();
  }
  return 0;
}
