// Conventions shared by the decoders of the cloud XML files: how a file is
// loaded and how a list of elements is walked.
//
// Ownership: ElementList only points into a document that its caller keeps
// alive for the walk; LoadCloudXml fills the caller's document.
#ifndef KVRIL_SRC_FRAME_KVRCLOUDXML_H
#define KVRIL_SRC_FRAME_KVRCLOUDXML_H

#include <tinyxml2.h>

#include <cstddef>

namespace kvril {

// The largest cloud XML file that is parsed. The files of the cloud tree are
// a few kilobytes to a few hundred; tinyxml2 takes about 13 times a file's
// size in memory, so 16 MiB bounds a decode at about 200 MiB, and no real
// configuration comes near it.
inline constexpr size_t kMaxCloudXmlSize = 16 * 1024 * 1024;
// The most attributes any element of a cloud XML file may carry. The
// elements of these files carry one to three; tinyxml2 checks an element's
// attributes for duplicates in time quadratic in their number, so a file
// beyond this is refused before it is parsed.
inline constexpr size_t kMaxXmlAttributes = 64;

// Loads the cloud XML file at path into doc (tinyxml2's LoadFile on the
// opened stream), parsing it only when it is a regular file (see
// RegularFile.h) of at most kMaxCloudXmlSize bytes none of whose elements
// carries more than kMaxXmlAttributes attributes. The attributes are counted
// by one pass over the bytes, without parsing. A refusal is logged at error
// priority as "%s: %s is %zu bytes, above the limit of %zu", "%s: %s is not a
// regular file" or "%s: %s has an element with more than %zu attributes"
// with owner and path; false then, and when the file cannot be opened or
// parsed, which the caller reports as its own load failure. tinyxml2 may
// throw std::bad_alloc.
bool LoadCloudXml(const char* owner, const char* path, tinyxml2::XMLDocument& doc);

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

#endif  // KVRIL_SRC_FRAME_KVRCLOUDXML_H
