// Conventions shared by the decoders of the cloud XML files: how a file is
// loaded, lookups by name, how a list of elements is walked and how an int
// text is read.
//
// Ownership: ElementList only points into a document that its caller keeps
// alive for the walk; LoadCloudXml fills the caller's document.
#ifndef KVRIL_SRC_FRAME_KVRCLOUDXML_H
#define KVRIL_SRC_FRAME_KVRCLOUDXML_H

#include <tinyxml2.h>

#include <cstring>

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

// The int that atoi gives for `text` (leading white space, optional sign,
// decimal digits up to the first other character; 0 without digits). A
// number beyond the int range saturates at INT_MAX or INT_MIN, where atoi
// itself would be undefined.
int ParseIntText(const char* text);

}  // namespace kvril

#endif  // KVRIL_SRC_FRAME_KVRCLOUDXML_H
