#include "ConfigEdit.h"

#include <cstring>

#include "Error.h"

namespace kvsim {
namespace {

struct Tag {
  size_t begin, end;  // '<' and one past '>'
  size_t nameEnd;     // one past the name
  std::string name;
  bool closing, empty;  // </name>, <name/>
  size_t slash;         // of one written "</name/>", which tinyxml2 reads as <name/>; else npos
};

// White space as tinyxml2 skips it, form feed and vertical tab too.
constexpr char kSpace[] = " \t\n\r\v\f";

bool NameChar(char c) { return std::memchr(kSpace, c, sizeof kSpace - 1) == nullptr && c != '/' && c != '>'; }

// The next element tag at or after `at`, past comments, processing
// instructions, CDATA and declarations; false at the end of the text.
bool NextTag(const std::string& xml, size_t at, Tag* tag, const std::string& path) {
  static const std::pair<const char*, const char*> kSkipped[] = {
      {"<!--", "-->"}, {"<?", "?>"}, {"<![CDATA[", "]]>"}, {"<!", ">"}};
  for (;;) {
    size_t lt = xml.find('<', at);
    if (lt == std::string::npos) return false;
    bool skipped = false;
    for (const auto& [open, close] : kSkipped) {
      if (xml.compare(lt, std::strlen(open), open) != 0) continue;
      size_t end = xml.find(close, lt + std::strlen(open));
      if (end == std::string::npos) throw ToolError(path + ": '" + open + "' is not closed");
      at = end + std::strlen(close);
      skipped = true;
      break;
    }
    if (skipped) continue;
    // tinyxml2 reads past white space to an end tag's '/' and a start tag's
    // name.
    size_t i = xml.find_first_not_of(kSpace, lt + 1);
    if (i == std::string::npos) i = xml.size();
    tag->closing = i < xml.size() && xml[i] == '/';
    tag->slash = tag->closing ? i : std::string::npos;
    if (tag->closing) ++i;
    size_t nameAt = i;
    while (i < xml.size() && NameChar(xml[i])) ++i;
    tag->name = xml.substr(nameAt, i - nameAt);
    tag->nameEnd = i;
    for (char quote = 0; i < xml.size(); ++i) {
      if (quote != 0) {
        quote = xml[i] == quote ? 0 : quote;
      } else if (xml[i] == '"' || xml[i] == '\'') {
        quote = xml[i];
      } else if (xml[i] == '>') {
        break;
      }
    }
    if (i == xml.size()) throw ToolError(path + ": the tag <" + tag->name + " is not closed");
    tag->begin = lt;
    tag->end = i + 1;
    tag->empty = xml[i - 1] == '/';
    if (tag->closing && tag->empty) {
      tag->closing = false;
    } else {
      tag->slash = std::string::npos;
    }
    return true;
  }
}

// The first attribute of a start tag: its name and where its value lies
// (between the quotes); false when it has none.
bool FirstAttribute(const std::string& xml, const Tag& tag, std::string* name, size_t* valueBegin, size_t* valueEnd) {
  size_t i = tag.nameEnd;
  while (i < tag.end && !NameChar(xml[i])) ++i;
  size_t nameAt = i;
  while (i < tag.end && NameChar(xml[i]) && xml[i] != '=') ++i;
  if (i == nameAt) return false;
  *name = xml.substr(nameAt, i - nameAt);
  size_t eq = xml.find('=', i);
  size_t quote = xml.find_first_of("\"'", eq);
  if (eq >= tag.end || quote >= tag.end) return false;
  size_t close = xml.find(xml[quote], quote + 1);
  if (close >= tag.end) return false;
  *valueBegin = quote + 1;
  *valueEnd = close;
  return true;
}

// `xml` with the empty element `tag` opened to hold `inner`, closed by its
// own end tag.
std::string& Open(std::string& xml, const Tag& tag, const std::string& inner) {
  xml.replace(tag.end - 2, 2, ">" + inner + "</" + tag.name + ">");
  return tag.slash != std::string::npos ? xml.erase(tag.slash, 1) : xml;
}

// The white space that starts the line `at` lies on.
std::string IndentAt(const std::string& xml, size_t at) {
  size_t line = xml.rfind('\n', at);
  line = line == std::string::npos ? 0 : line + 1;
  size_t text = xml.find_first_not_of(" \t", line);
  return xml.substr(line, std::min(text, at) - line);
}

// Whether only white space comes before `at` on its line.
bool StartsLine(const std::string& xml, size_t at) {
  size_t lineStart = at - IndentAt(xml, at).size();
  return lineStart == 0 || xml[lineStart - 1] == '\n';
}

std::string Items(const ItemValues& items, const std::string& indent) {
  std::string out;
  for (const auto& [key, value] : items) out += indent + "<item " + key + "=\"" + value + "\"/>\n";
  return out;
}

}  // namespace

std::string SetSignalSmoothItems(const std::string& xml, const ItemValues& items, const std::string& comment,
                                 const std::string& path) {
  Tag tag, root{}, section{};
  bool haveRoot = false, haveSection = false, inSection = false;
  bool inList = false;  // from the section's first <item>, every child is an item to the library
  size_t rootClose = std::string::npos, lastChildEnd = std::string::npos;
  std::vector<std::pair<size_t, size_t>> spans;  // value spans, in file order
  std::vector<std::string> values;
  std::vector<bool> set(items.size(), false);
  int depth = 0;
  for (size_t at = 0; rootClose == std::string::npos && NextTag(xml, at, &tag, path); at = tag.end) {
    if (tag.closing) {
      --depth;
      // A child written with an end tag ends there, not at its start tag.
      if (inSection && depth == 2) lastChildEnd = tag.end;
      if (depth == 1) inSection = inList = false;
      if (depth == 0) rootClose = tag.begin;
      continue;
    }
    if (depth == 0) {
      root = tag;
      haveRoot = true;
      if (tag.empty) break;
    } else if (depth == 1 && !haveSection && tag.name == "signalSmooth") {
      section = tag;
      haveSection = true;
      inSection = !tag.empty;
    } else if (inSection && depth == 2) {
      // Added items go after every child, so that none is read after them.
      lastChildEnd = tag.end;
      inList = inList || tag.name == "item";
      std::string name;
      size_t valueBegin = 0, valueEnd = 0;
      for (size_t k = 0; inList && k < items.size() && FirstAttribute(xml, tag, &name, &valueBegin, &valueEnd); ++k) {
        if (name != items[k].first) continue;
        spans.push_back({valueBegin, valueEnd});
        values.push_back(items[k].second);
        set[k] = true;
      }
    }
    if (!tag.empty) ++depth;
  }
  if (!haveRoot) throw ToolError(path + ": no root element");
  if (!root.empty && rootClose == std::string::npos)
    throw ToolError(path + ": the root <" + root.name + "> is not closed");

  std::string out = xml;
  std::string note = XmlComment(comment) + "\n";
  if (!haveSection) {
    std::string indent = root.empty ? "  " : IndentAt(xml, rootClose) + "  ";
    std::string text = indent + note + indent + "<signalSmooth signalSmoothSwitch=\"1\">\n" +
                       Items(items, indent + "  ") + indent + "</signalSmooth>\n";
    if (root.empty) return Open(out, root, "\n" + text);
    bool ownLine = StartsLine(xml, rootClose);
    return out.insert(ownLine ? rootClose - IndentAt(xml, rootClose).size() : rootClose, ownLine ? text : "\n" + text);
  }
  ItemValues added;
  for (size_t k = 0; k < items.size(); ++k) {
    if (!set[k]) added.push_back(items[k]);
  }
  std::string sectionIndent = IndentAt(xml, section.begin);
  std::string itemIndent = lastChildEnd == std::string::npos ? "" : IndentAt(xml, lastChildEnd - 1);
  if (itemIndent.empty()) itemIndent = sectionIndent + "  ";
  std::string text = Items(added, itemIndent);
  // From the back, so that the offsets before each edit stay true.
  if (section.empty) {
    Open(out, section, "\n" + text + sectionIndent);
  } else if (!added.empty()) {
    text.pop_back();
    out.insert(lastChildEnd != std::string::npos ? lastChildEnd : section.end, "\n" + text);
  }
  for (size_t i = spans.size(); i-- > 0;) out.replace(spans[i].first, spans[i].second - spans[i].first, values[i]);
  // The comment on a line of its own where the section starts one.
  bool ownLine = StartsLine(xml, section.begin);
  return out.insert(section.begin, ownLine ? note + sectionIndent : note.substr(0, note.size() - 1));
}

std::string XmlComment(const std::string& text) {
  std::string safe = text;
  for (size_t at = safe.find("--"); at != std::string::npos; at = safe.find("--", at)) safe.insert(at + 1, " ");
  return "<!-- " + safe + " -->";
}

}  // namespace kvsim
