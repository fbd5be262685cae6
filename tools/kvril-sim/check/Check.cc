/*
 * Loads one XML file, finds where its elements and attributes stand, and records where the text
 * and what the library reads from it differ. CheckedFile refuses or parses the text, then maps
 * elements to columns; Checker's methods walk the parsed tree and append findings and used values
 * to report_, asking CheckedFile for each position. Lines and columns count from 1, and column 0
 * means the place was not found. KindOf tells which kind of file it is from the root's children or
 * the file name.
 */
#include "Check.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "Text.h"
#include "XmlScan.h"
#include "formats/KvrCloudXmlNames.h"
#include "formats/XmlMarkup.h"

namespace kvsim {
namespace {

namespace names = kvril::xmlnames;

bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Looks at the direct children of the root only, and one match with any name of the range is
// enough.
bool HasChild(const tinyxml2::XMLElement& root, const char* const* begin, const char* const* end) {
  for (const tinyxml2::XMLElement* child = root.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    for (const char* const* name = begin; name != end; ++name) {
      if (std::strcmp(child->Name(), *name) == 0) return true;
    }
  }
  return false;
}

// The number a whole int text names, held at +-2^40 beyond that: far enough
// to tell it from every 32-bit value.
long long NumberOf(const char* text) {
  // The limit is tested before each multiplication, so the magnitude stays below 10 * 2^40 and
  // cannot overflow a long long. Thirteen nines are already past 2^40, so a fourteenth digit is
  // left unread. Callers check IsWholeInt first, since text without digits gives 0 here.
  constexpr long long kHeld = 1LL << 40;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (IsBlank(*p)) ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  long long magnitude = 0;
  for (; *p >= '0' && *p <= '9' && magnitude < kHeld; ++p) magnitude = magnitude * 10 + (*p - '0');
  return negative ? -magnitude : magnitude;
}

}  // namespace

std::vector<std::string> Names(const char* const* begin, const char* const* end) {
  return std::vector<std::string>(begin, end);
}

// A refused file gets both refusal_ and error_; one that only fails to parse gets error_ alone.
// After a refusal lineStarts_ and columns_ stay empty, so position lookups answer 0.
CheckedFile::CheckedFile(const std::string& path) : path_(path) {
  Bytes bytes = ReadBytes(path);
  text_.assign(bytes.begin(), bytes.end());
  // Refused as the library refuses it, before tinyxml2 spends time or memory
  // on it.
  char words[kvril::kRefusalWordsSize] = "";
  // The size is tested first, so a file over the limit is not even scanned for its markup.
  if (text_.size() > kvril::kMaxCloudXmlSize) {
    kvril::FileTooLargeWords(text_.size(), kvril::kMaxCloudXmlSize, words, sizeof words);
  } else {
    verdict_ = kvril::PassMarkup(text_.data(), text_.size());
    kvril::MarkupRefusalWords(verdict_, words, sizeof words);
  }
  // Words still empty here mean that neither check refused the file.
  if (words[0] != '\0') {
    refusal_ = std::string("the file ") + words;
    error_ = refusal_;
    return;
  }
  // Offsets at which the lines begin: "ab\ncd" gives 0 and 3. Find and LocateElements turn a line
  // and column into an offset through them, so they must be filled before LocateElements runs.
  lineStarts_.push_back(0);
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '\n') lineStarts_.push_back(i + 1);
  }
  doc_.Parse(text_.data(), text_.size());
  XmlFault fault = doc_.Error() ? FindXmlFault(text_) : XmlFault{};
  // The scan's own message comes first, as it carries its own line. An empty one falls through to
  // the cases below.
  if (!fault.message.empty()) {
    error_ = "not well-formed XML: " + fault.message;
    errorLine_ = fault.line;
  } else if (doc_.ErrorID() == tinyxml2::XML_ERROR_EMPTY_DOCUMENT) {
    error_ = "the file holds no XML element";
  } else if (doc_.Error()) {
    // What the scan does not tell: tinyxml2's text, less the error name and
    // line it repeats.
    std::string text = doc_.ErrorStr();
    size_t at = text.find(": ");
    error_ = "not well-formed XML: " + (at == std::string::npos ? text : text.substr(at + 2));
    errorLine_ = doc_.ErrorLineNum();
  } else if (doc_.FirstChildElement() == nullptr) {
    // Parsing can succeed without a root, for example when the file holds nothing but a comment.
    error_ = "the file has no root element";
  }
  if (error_.empty()) LocateElements();
}

// tinyxml2 keeps line numbers but no columns, so each tag is searched for in the text of its line.
// The walk follows document order, which lets the cursor tell equal tags on one line apart: in
// <a><b/><b/></a> the first <b is found at 4, the cursor moves to 5, and the second is found at 8.
// It uses no recursion, so deep nesting costs no stack.
void CheckedFile::LocateElements() {
  std::map<int, int> cursor;  // per line, the column after the last tag found
  const tinyxml2::XMLNode* node = doc_.FirstChildElement();
  while (node != nullptr) {
    if (const tinyxml2::XMLElement* element = node->ToElement()) {
      int line = element->GetLineNum();
      std::string tag = std::string("<") + element->Name();
      int at = Find(line, tag, cursor[line]);
      // "<item" must not stop inside "<items".
      while (at != 0) {
        // The offset of the byte just past the tag name; `at` counts from 1, hence the -1. If the
        // text ends there, the name is taken as complete.
        size_t after = lineStarts_[static_cast<size_t>(line) - 1] + static_cast<size_t>(at - 1) + tag.size();
        unsigned char next = after < text_.size() ? static_cast<unsigned char>(text_[after]) : '>';
        if (IsBlank(next) || next == '/' || next == '>') break;
        at = Find(line, tag, at + 1);
      }
      // A tag that was not found is stored as 0 and leaves the cursor alone, so later tags on the
      // line can still be found.
      columns_[element] = at;
      if (at != 0) cursor[line] = at + 1;
    }
    // Pre-order: children first, then the next sibling of the nearest
    // ancestor that has one.
    if (node->FirstChild() != nullptr) {
      node = node->FirstChild();
      continue;
    }
    while (node != nullptr && node->NextSibling() == nullptr) node = node->Parent();
    // Once the climb has passed the document itself, node is null and the walk ends.
    if (node != nullptr) node = node->NextSibling();
  }
}

// The column of the first `needle` on the line at or after column `from`, or 0 when there is none
// or the line does not exist. A `from` of 0 or 1 means the start of the line. With the line
// beginning at offset 10 and `from` 3, the search starts at offset 12, and a match at offset 14
// gives column 5.
int CheckedFile::Find(int line, const std::string& needle, int from) const {
  if (line < 1 || static_cast<size_t>(line) > lineStarts_.size()) return 0;
  size_t begin = lineStarts_[static_cast<size_t>(line) - 1];
  size_t end = static_cast<size_t>(line) < lineStarts_.size() ? lineStarts_[static_cast<size_t>(line)] : text_.size();
  // The search may run on into later lines; a match at or past `end` is dropped below.
  size_t at = text_.find(needle, begin + static_cast<size_t>(from > 0 ? from - 1 : 0));
  return at == std::string::npos || at >= end ? 0 : static_cast<int>(at - begin) + 1;
}

int CheckedFile::Column(const tinyxml2::XMLElement& element) const {
  auto found = columns_.find(&element);
  return found == columns_.end() ? 0 : found->second;
}

int CheckedFile::Column(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute& attr) const {
  // An attribute on its element's line is searched for from the tag on, so that an earlier
  // element's attribute of the same name is not taken. On a line of its own, the whole line is
  // searched.
  int from = attr.GetLineNum() == element.GetLineNum() ? Column(element) : 0;
  for (int at = Find(attr.GetLineNum(), attr.Name(), from); at != 0;
       at = Find(attr.GetLineNum(), attr.Name(), at + 1)) {
    // The name must stand alone and be followed by '='.
    size_t begin = static_cast<size_t>(at - 1) + lineStarts_[static_cast<size_t>(attr.GetLineNum()) - 1];
    size_t after = begin + std::strlen(attr.Name());
    while (after < text_.size() && IsBlank(static_cast<unsigned char>(text_[after]))) ++after;
    // In <a grid="1" id="2"> the search for "id" first hits column 6, inside "grid"; the 'r'
    // before it rules that out, and column 13 is returned.
    bool alone = begin > 0 && IsBlank(static_cast<unsigned char>(text_[begin - 1]));
    if (alone && after < text_.size() && text_[after] == '=') return at;
  }
  return 0;
}

void Checker::Add(Severity severity, const char* rule, const tinyxml2::XMLElement& at, const std::string& message) {
  report_.findings.push_back(Finding{severity, rule, at.GetLineNum(), file_.Column(at), message});
}

// The finding stands at the attribute, which may be on a later line than its element; `at` is
// needed only to look up the column.
void Checker::Warn(const char* rule, const tinyxml2::XMLElement& at, const tinyxml2::XMLAttribute& attr,
                   const std::string& message) {
  report_.findings.push_back(Finding{Severity::kWarning, rule, attr.GetLineNum(), file_.Column(at, attr), message});
}

// Keeps the attribute's own text beside the value read from it. The result refers to the entry
// just added, so finish with it before the next call of Use.
UsedValue& Checker::Use(const tinyxml2::XMLElement& at, const tinyxml2::XMLAttribute& attr, const std::string& name,
                        const std::string& value, const std::string& note) {
  report_.used.push_back(UsedValue{attr.GetLineNum(), file_.Column(at, attr), name, attr.Value(), value, note});
  return report_.used.back();
}

// Names must match exactly, case included. An empty `known` means that no attribute of the element
// is read, which changes the wording.
void Checker::IgnoredAttributes(const tinyxml2::XMLElement& element, const std::vector<std::string>& known) {
  for (const tinyxml2::XMLAttribute* attr = element.FirstAttribute(); attr != nullptr; attr = attr->Next()) {
    if (std::find(known.begin(), known.end(), attr->Name()) != known.end()) continue;
    std::string why = known.empty() ? "the library reads no attribute of <" + std::string(element.Name()) + ">"
                                    : "not an attribute the library reads on <" + std::string(element.Name()) + ">";
    Warn("unknown-attribute", element, *attr,
         "attribute '" + std::string(attr->Name()) + "' is ignored: " + why + NearestName(attr->Name(), known));
  }
}

void Checker::IgnoredText(const tinyxml2::XMLElement& element) {
  for (const tinyxml2::XMLNode* node = element.FirstChild(); node != nullptr; node = node->NextSibling()) {
    // Comments and child elements are not text nodes, and the white space that indents children
    // trims to nothing.
    if (node->ToText() == nullptr || Trim(node->Value()).empty()) continue;
    Warn("ignored-text", element,
         "the text " + Quoted(Trim(node->Value()), true) + " of <" + element.Name() +
             "> is ignored: the library reads attributes only");
    // One warning per element is enough, however many pieces its text is in.
    return;
  }
}

// Takes the items the way the warnings say the library does. For children x, item, y, item and
// firstName "item", x is warned about and left out, while item, y, item are returned with a
// warning for y. The pointers refer to elements of the parsed document, so they must not outlive
// it.
std::vector<const tinyxml2::XMLElement*> Checker::List(const tinyxml2::XMLElement& parent, const char* firstName) {
  std::vector<const tinyxml2::XMLElement*> items;
  for (const tinyxml2::XMLElement* child = parent.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    bool named = std::strcmp(child->Name(), firstName) == 0;
    // An empty list is what marks that the first item has not been met yet.
    if (items.empty() && !named) {
      Warn("before-first-item", *child,
           "<" + std::string(child->Name()) + "> before the first <" + firstName + "> of <" + parent.Name() +
               "> is ignored: the library starts the list at the first <" + firstName + ">" +
               NearestName(child->Name(), {firstName}));
      continue;
    }
    if (!named) {
      Warn("other-item-name", *child,
           "<" + std::string(child->Name()) + "> is read as an <" + firstName +
               ">: the library takes every element after the first <" + firstName + "> of <" + parent.Name() + ">");
    }
    items.push_back(child);
  }
  return items;
}

// A missing section gives nullptr and no finding, so the caller decides whether its absence
// matters.
const tinyxml2::XMLElement* Checker::Section(const tinyxml2::XMLElement& parent, const char* name) {
  const tinyxml2::XMLElement* first = parent.FirstChildElement(name);
  if (first == nullptr) return nullptr;
  for (const tinyxml2::XMLElement* again = first->NextSiblingElement(name); again != nullptr;
       again = again->NextSiblingElement(name)) {
    Warn("second-section", *again,
         "a second <" + std::string(name) + "> is ignored: the library reads only the first, at line " +
             std::to_string(first->GetLineNum()));
  }
  return first;
}

// `follows` maps a known name to what happens when that element goes missing, so a misspelt name
// can be reported together with its effect.
void Checker::UnknownChildren(const tinyxml2::XMLElement& parent, const std::vector<std::string>& known,
                              const std::map<std::string, std::string>& follows) {
  for (const tinyxml2::XMLElement* child = parent.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (std::find(known.begin(), known.end(), child->Name()) != known.end()) continue;
    std::string where = known.empty() ? "the library reads no element inside <" + std::string(parent.Name()) + ">"
                                      : "not an element the library reads inside <" + std::string(parent.Name()) + ">";
    // Looked up by the known name the child most resembles, not by the child's own name; without
    // an entry nothing is added to the message.
    auto then = follows.find(Nearest(child->Name(), known));
    std::string consequence = then == follows.end() ? "" : ": " + then->second;
    Warn("unknown-element", *child,
         "<" + std::string(child->Name()) + "> is ignored: " + where + NearestName(child->Name(), known) + consequence);
  }
}

// Gives at most one warning for an attribute: white space first, then form, then range. `read` is
// the value the library ends up with, already as text, and serves only the messages.
void Checker::IntText(const tinyxml2::XMLElement& at, const tinyxml2::XMLAttribute& attr, const std::string& read,
                      bool asUnsigned) {
  std::string value = "the value " + Quoted(attr.Value(), true) + " of '" + attr.Name() + "'";
  // What the library reads past, a schema refuses: the two agree on what is
  // clean.
  bool padded = Trim(attr.Value()) != attr.Value();
  // Must come before the plain test, because IsWholeInt skips leading blanks and would let " 5"
  // through without a word.
  if (padded && IsWholeInt(Trim(attr.Value()).c_str())) {
    Warn("not-a-number", at, attr,
         value + " has white space around the number: the library reads " + read +
             ", but the schemas (xmllint) refuse it");
    return;
  }
  if (!IsWholeInt(attr.Value())) {
    Warn("not-a-number", at, attr, value + " is not a whole number: the library reads " + read);
    return;
  }
  long long number = NumberOf(attr.Value());
  // Only the upper limit depends on asUnsigned: 4294967295 passes when it is set and is reported
  // when it is not, while -1 passes either way.
  long long high = asUnsigned ? UINT32_MAX : INT_MAX;
  if (number < INT_MIN || number > high) {
    Warn("out-of-range", at, attr,
         value + " is beyond the range " + std::to_string(INT_MIN) + ".." + std::to_string(high) +
             ": the library keeps its low 32 bits and reads " + read);
  }
}

// Accepts leading blanks, one sign and at least one decimal digit, with nothing after the digits.
// " +12" passes; "", "-", "12 ", "1.5" and "0x10" do not.
bool IsWholeInt(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (IsBlank(*p)) ++p;
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  return *p == '\0';
}

// Tries the surest sign first: exact names of the root's children, then the file name, then near
// misses among the children. Within the first two, band goes before chipset and chipset before
// feature. The result is "" when nothing tells, as for a file without a root whose name says
// nothing.
std::string KindOf(const CheckedFile& file) {
  const tinyxml2::XMLElement* root = file.Doc().FirstChildElement();
  if (root != nullptr) {
    const char* const band[] = {names::kBandInfoList};
    const char* const chipset[] = {names::kParaList};
    if (HasChild(*root, std::begin(band), std::end(band))) return "band";
    if (HasChild(*root, std::begin(chipset), std::end(chipset))) return "chipset";
    if (HasChild(*root, std::begin(names::kFeatureSections), std::end(names::kFeatureSections))) return "feature";
  }
  // Without a '/' find_last_of gives npos, and adding 1 wraps it to 0, so the whole path is the
  // base name.
  std::string base = file.Path().substr(file.Path().find_last_of('/') + 1);
  if (base.find("BandInfo") != std::string::npos) return "band";
  if (base.find("chipset") != std::string::npos) return "chipset";
  if (base.find("feature") != std::string::npos) return "feature";
  // A misspelt list or section still tells the kind.
  for (const tinyxml2::XMLElement* child = root != nullptr ? root->FirstChildElement() : nullptr; child != nullptr;
       child = child->NextSiblingElement()) {
    // NearestName serves as a yes-or-no test here: any suggestion at all means the name is close
    // enough. The first child that resembles a known name decides.
    if (!NearestName(child->Name(), {names::kBandInfoList}).empty()) return "band";
    if (!NearestName(child->Name(), {names::kParaList}).empty()) return "chipset";
    if (!NearestName(child->Name(), Names(names::kFeatureSections)).empty()) {
      return "feature";
    }
  }
  return "";
}

}  // namespace kvsim
