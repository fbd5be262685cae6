// Conventions shared by the decoders of the cloud XML files: how a list of
// elements is walked.
//
// Ownership: ElementList only points into a document that its caller keeps
// alive for the walk.
#ifndef KVRIL_SRC_FRAME_KVRCLOUDXML_H
#define KVRIL_SRC_FRAME_KVRCLOUDXML_H

#include <tinyxml2.h>

namespace kvril {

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

  // An empty list when parent is null.
  ElementList(const tinyxml2::XMLElement* parent, const char* firstName)
      : mFirst(parent != nullptr ? parent->FirstChildElement(firstName) : nullptr) {}
  Iterator begin() const { return Iterator(mFirst); }
  Iterator end() const { return Iterator(nullptr); }
  bool empty() const { return mFirst == nullptr; }

 private:
  const tinyxml2::XMLElement* mFirst;
};

}  // namespace kvril

#endif  // KVRIL_SRC_FRAME_KVRCLOUDXML_H
