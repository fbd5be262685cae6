// Conventions shared by the decoders of the cloud XML files: lookups by
// name and how a list of elements is walked.
//
// Ownership: ElementList only points into a document that its caller keeps
// alive for the walk.
#ifndef KVRIL_SRC_FRAME_KVRCLOUDXML_H
#define KVRIL_SRC_FRAME_KVRCLOUDXML_H

#include <tinyxml2.h>

#include <cstring>

namespace kvril {

// Lookups by name with the results of tinyxml2's FindAttribute and
// FirstChildElement(name), compared with strcmp: tinyxml2 compares with an
// unbounded strncmp, which on a large file costs the decode a measurable
// share of its time. Attribute names are unique within an element.
inline const tinyxml2::XMLAttribute* FindAttr(const tinyxml2::XMLElement& element, const char* name) {
  for (const tinyxml2::XMLAttribute* attr = element.FirstAttribute(); attr != nullptr; attr = attr->Next()) {
    if (std::strcmp(attr->Name(), name) == 0) return attr;
  }
  return nullptr;
}

// Null when parent is null or has no child element of that name.
inline const tinyxml2::XMLElement* FirstChildNamed(const tinyxml2::XMLElement* parent, const char* name) {
  if (parent == nullptr) return nullptr;
  for (const tinyxml2::XMLElement* child = parent->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (std::strcmp(child->Name(), name) == 0) return child;
  }
  return nullptr;
}

// A list of the cloud files: the first child element of `parent` named
// `firstName`, then every following sibling element whatever its name.
// Children before the first one of that name are not part of the list.
// Usage: for (const tinyxml2::XMLElement& item : ElementList(list, "item"))
class ElementList {
 public:
  class Iterator {
   public:
    explicit Iterator(const tinyxml2::XMLElement* element) : mElement(element) {}
    const tinyxml2::XMLElement& operator*() const { return *mElement; }
    Iterator& operator++() {
      mElement = mElement->NextSiblingElement();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return mElement != other.mElement; }

   private:
    const tinyxml2::XMLElement* mElement;
  };

  ElementList(const tinyxml2::XMLElement* parent, const char* firstName) : mFirst(FirstChildNamed(parent, firstName)) {}
  Iterator begin() const { return Iterator(mFirst); }
  Iterator end() const { return Iterator(nullptr); }
  bool empty() const { return mFirst == nullptr; }

 private:
  const tinyxml2::XMLElement* mFirst;
};

}  // namespace kvril

#endif  // KVRIL_SRC_FRAME_KVRCLOUDXML_H
