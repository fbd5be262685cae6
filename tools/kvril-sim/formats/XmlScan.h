// One pass over the bytes of an XML file, for what tinyxml2 does not say in
// words: where a file is not well-formed, which encoding it is in, and which
// element carries the most attributes. It reads tags, comments, CDATA,
// processing instructions and declarations only as far as telling their
// ends; the document itself is tinyxml2's.
#ifndef KVRIL_TOOLS_SIM_XMLSCAN_H
#define KVRIL_TOOLS_SIM_XMLSCAN_H

#include <cstddef>
#include <string>

namespace kvsim {

struct XmlFault {
  int line = 0;         // 0: the file as a whole
  std::string message;  // empty: the scan finds no fault
};

// The first fault of the text, in words: an end tag that does not match the
// element open (with both lines), an end tag with none open, an attribute
// given twice, a value without its closing quote, an element, comment or
// section never closed, a file in UTF-16 or UTF-32.
XmlFault FindXmlFault(const std::string& text);

// The encoding when it is not UTF-8: the one the declaration names, else
// "not UTF-8" for bytes that are not; "" for UTF-8.
std::string OtherEncoding(const std::string& text);

struct CrowdedElement {
  int line = 0;
  std::string name;
  size_t attributes = 0;
};
// The first element with the most attributes.
CrowdedElement MostAttributes(const std::string& text);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_XMLSCAN_H
