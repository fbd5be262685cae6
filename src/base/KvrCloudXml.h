// Conventions shared by the decoders of the cloud XML files: how a file is
// loaded and how a list of elements is walked.
//
// Ownership: ElementList only points into a document that its caller keeps
// alive for the walk; LoadCloudXml fills the caller's document.
#ifndef KVRIL_SRC_BASE_KVRCLOUDXML_H
#define KVRIL_SRC_BASE_KVRCLOUDXML_H

#include <tinyxml2.h>

#include <cstddef>

#include "formats/XmlMarkup.h"

namespace kvril {

// Loads the cloud XML file at path into doc, reading it once: only a regular
// file (see RegularFile.h) of at most kMaxCloudXmlSize bytes, which
// MarkupWithinLimits passes, is parsed, from the very bytes that were
// counted, so a file that changes meanwhile is parsed as it was counted. A
// refusal is logged at error priority as "%s: %s is %zu bytes, above the
// limit of %zu", "%s: %s is not a regular file" or as MarkupWithinLimits
// logs it, with caller and path; false then, and when the file cannot be
// opened, read or parsed, which the caller reports as its own load failure.
// The read and tinyxml2 may throw std::bad_alloc.
//
// The path is the one the customisation library located: links in it are
// followed wherever they lead, unlike those of names composed under the
// cloud directory (KvrCloudData.cc). Where a configuration file is taken
// from is that library's to decide, and its bytes are only ever parsed
// within the limits of formats/XmlMarkup.h, never handed to the daemon as
// they are.
bool LoadCloudXml(const char* caller, const char* path, tinyxml2::XMLDocument& doc);

// The pass over a file's bytes before it is parsed (PassMarkup of
// formats/XmlMarkup.h). True when they are within kMaxXmlNodes and
// kMaxXmlAttributes; otherwise logs at error priority "%s:
// %s has more than %zu nodes" or "%s: %s has an element with more than %zu
// attributes" with caller, path and the limit, and returns false.
bool MarkupWithinLimits(const char* caller, const char* path, const char* bytes, size_t size);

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
  // Number of elements in the list.
  size_t Count() const {
    size_t count = 0;
    for (const tinyxml2::XMLElement* e = mFirst; e != nullptr; e = e->NextSiblingElement()) ++count;
    return count;
  }

 private:
  const tinyxml2::XMLElement* mFirst;
};

}  // namespace kvril

#endif  // KVRIL_SRC_BASE_KVRCLOUDXML_H
