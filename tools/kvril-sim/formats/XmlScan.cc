/*
 * Finds the first fault in the tags of an XML text, names an encoding other than UTF-8, and finds
 * the element with the most attributes. A Scan walks the text with one position and a line count,
 * and keeps a stack of open elements that start tags push and end tags pop. The first fault ends
 * the walk, and both the fault and the attribute record are read from the Scan after Run. The
 * encoding checks look at the raw bytes and need no Scan.
 */
#include "XmlScan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "Text.h"

namespace kvsim {
namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name is whatever runs up to a blank or one of these delimiters; its characters are not checked
// further. Stopping at a zero byte keeps it out of names.
bool IsNameChar(unsigned char c) { return !IsBlank(c) && c != '/' && c != '>' && c != '=' && c != '<' && c != '\0'; }

struct OpenElement {
  std::string name;
  int line;
};

// Walks the text once; stops at the first fault.
class Scan {
 public:
  explicit Scan(const std::string& text) : text_(text) {}

  // Each turn either moves forward or records a fault, so the loop ends. The longer openings
  // "<!--" and "<![CDATA[" must be tested before "<!", which they also begin with.
  void Run() {
    while (fault_.message.empty() && pos_ < text_.size()) {
      if (text_[pos_] != '<') {
        Advance(1);
      } else if (Starts("<!--")) {
        Skip("-->", "a comment");
      } else if (Starts("<![CDATA[")) {
        Skip("]]>", "a CDATA section");
      } else if (Starts("<?")) {
        Skip("?>", "a processing instruction");
      } else if (Starts("<!")) {
        Skip(">", "a declaration");
      } else if (Starts("</")) {
        EndTag();
      } else {
        StartTag();
      }
    }
    // Only the innermost open element is reported, as the last one on the stack.
    if (fault_.message.empty() && !open_.empty()) {
      const OpenElement& inner = open_.back();
      Fail(inner.line, "<" + inner.name + "> opened at line " + std::to_string(inner.line) +
                           " is never closed: the file ends first");
    }
  }

  const XmlFault& Fault() const { return fault_; }
  const CrowdedElement& Crowded() const { return crowded_; }

 private:
  bool Starts(const char* what) const { return text_.compare(pos_, std::strlen(what), what) == 0; }

  // Stops at the end of the text, so the position never passes it, which Starts relies on. Moves
  // that may cross a line break must come through here, or later messages name the wrong line.
  void Advance(size_t n) {
    for (size_t end = std::min(text_.size(), pos_ + n); pos_ < end; ++pos_) {
      if (text_[pos_] == '\n') ++line_;
    }
  }

  // Keeps the first fault and drops later ones.
  void Fail(int line, const std::string& message) {
    if (fault_.message.empty()) fault_ = XmlFault{line, message};
  }

  // The search starts after the two opening characters, so the '?' of "<?>" cannot serve as its
  // own end. The line is saved first, because the message names where the section opened.
  void Skip(const char* end, const char* what) {
    int line = line_;
    size_t at = text_.find(end, pos_ + 2);
    if (at == std::string::npos) {
      Fail(line, std::string(what) + " opened at line " + std::to_string(line) + " is never closed");
      return;
    }
    // The distance from the opening to just past the end mark: for "<!--a-->" at 0 the mark is
    // found at 5, and 5 + 3 - 0 moves 8.
    Advance(at + std::strlen(end) - pos_);
  }

  // Moves the position directly, without counting lines: a line break is no name character.
  // Returns "" when the next character cannot be in a name, which the callers treat as a fault or
  // report.
  std::string Name() {
    size_t begin = pos_;
    while (pos_ < text_.size() && IsNameChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return text_.substr(begin, pos_ - begin);
  }

  void Blanks() {
    while (pos_ < text_.size() && IsBlank(static_cast<unsigned char>(text_[pos_]))) Advance(1);
  }

  // The name must follow "</" at once, while blanks are allowed before the '>'. It has to equal
  // the innermost open element, case included; there is no attempt to recover by closing outer
  // ones.
  void EndTag() {
    int line = line_;
    Advance(2);
    std::string name = Name();
    Blanks();
    if (pos_ >= text_.size() || text_[pos_] != '>') {
      Fail(line, "the end tag </" + name + "> at line " + std::to_string(line) + " has no closing '>'");
      return;
    }
    Advance(1);
    if (open_.empty()) {
      Fail(line, "the end tag </" + name + "> at line " + std::to_string(line) + " closes no open element");
      return;
    }
    const OpenElement& top = open_.back();
    if (top.name != name) {
      Fail(line, "the end tag </" + name + "> at line " + std::to_string(line) + " does not match <" + top.name +
                     "> opened at line " + std::to_string(top.line));
      return;
    }
    open_.pop_back();
  }

  // Reads attributes until the tag ends. "/>" leaves the stack alone, while '>' pushes the element
  // to wait for its end tag.
  void StartTag() {
    int line = line_;
    Advance(1);
    std::string name = Name();
    if (name.empty()) {
      Fail(line, "a '<' at line " + std::to_string(line) + " starts no tag (write &lt; for the character)");
      return;
    }
    std::unordered_set<std::string> seen;
    for (;;) {
      Blanks();
      if (pos_ >= text_.size()) {
        Fail(line, "the start tag <" + name + "> at line " + std::to_string(line) + " has no closing '>'");
        return;
      }
      if (Starts("/>")) {
        Advance(2);
        break;
      }
      if (text_[pos_] == '>') {
        Advance(1);
        open_.push_back(OpenElement{name, line});
        break;
      }
      if (!Attribute(name, line, seen)) return;
    }
    if (seen.size() > crowded_.attributes) crowded_ = CrowdedElement{line, name, seen.size()};
  }

  // Expects the position at a character that ends no tag, and leaves it just past the closing
  // quote. False means a fault is recorded and the caller must stop.
  bool Attribute(const std::string& element, int elementLine, std::unordered_set<std::string>& seen) {
    int line = line_;
    std::string name = Name();
    std::string on = " on <" + element + "> at line " + std::to_string(elementLine);
    if (name.empty()) {
      Fail(line, "a stray '" + text_.substr(pos_, 1) + "' in the start tag <" + element + "> at line " +
                     std::to_string(elementLine));
      return false;
    }
    // The insertion is both the test for a repeat and the count that StartTag reads at the end.
    if (!seen.insert(name).second) {
      Fail(line, "the attribute '" + name + "' is given twice" + on);
      return false;
    }
    Blanks();
    if (pos_ >= text_.size() || text_[pos_] != '=') {
      Fail(line, "the attribute '" + name + "'" + on + " has no value (name=\"value\")");
      return false;
    }
    Advance(1);
    Blanks();
    // At the end of the text the zero stands in for a quote and fails the next test.
    char quote = pos_ < text_.size() ? text_[pos_] : '\0';
    if (quote != '"' && quote != '\'') {
      Fail(line, "the value of the attribute '" + name + "'" + on + " is not in quotes");
      return false;
    }
    // Only the same kind of quote closes the value, so "it's" in double quotes is one value.
    size_t close = text_.find(quote, pos_ + 1);
    if (close == std::string::npos) {
      Fail(line, "the value of the attribute '" + name + "'" + on + " has no closing quote");
      return false;
    }
    // Looked for within the value only, so that an element of many
    // attributes is read in one pass.
    bool lt = std::memchr(text_.data() + pos_ + 1, '<', close - pos_ - 1) != nullptr;
    // A value holds no '<': either its quote is missing or the '<' is.
    if (lt) {
      Fail(line, "the value of the attribute '" + name + "'" + on +
                     " has no closing quote before the next '<' (a '<' in a value is written &lt;)");
      return false;
    }
    Advance(close + 1 - pos_);
    return true;
  }

  // Held by reference: the text must outlive the Scan.
  const std::string& text_;
  size_t pos_ = 0;
  int line_ = 1;
  std::vector<OpenElement> open_;
  XmlFault fault_;
  CrowdedElement crowded_;
};

// UTF-16 and UTF-32 by their byte-order mark, or by the zero bytes of a
// '<' written in them.
const char* WideEncoding(const std::string& text) {
  auto starts = [&](const char* bytes, size_t n) { return text.compare(0, n, bytes, n) == 0; };
  // UTF-32 is tested first, because its little-endian mark and '<' begin with the UTF-16 ones. The
  // lengths are given because the patterns contain zero bytes.
  if (starts("\xFF\xFE\0\0", 4) || starts("\0\0\xFE\xFF", 4) || starts("\0\0\0<", 4) || starts("<\0\0\0", 4)) {
    return "UTF-32";
  }
  if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || starts("\0<", 2) || starts("<\0", 2)) return "UTF-16";
  return nullptr;
}

// The encoding named by the XML declaration, "" without one.
std::string DeclaredEncoding(const std::string& text) {
  // A UTF-8 byte-order mark may come before the declaration; anything else before it means no
  // declaration is seen.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (text.compare(start, 5, "<?xml") != 0) return "";
  size_t end = text.find("?>", start);
  size_t at = text.find("encoding", start);
  // A match past "?>" belongs to the document, not to the declaration.
  if (at == std::string::npos || at > end) return "";
  size_t open = text.find_first_of("\"'", at);
  if (open == std::string::npos || open > end) return "";
  size_t close = text.find(text[open], open + 1);
  return close == std::string::npos || close > end ? "" : text.substr(open + 1, close - open - 1);
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed: std::tolower is undefined for other negative values than
  // EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

XmlFault FindXmlFault(const std::string& text) {
  // Comes before the scan, which would take the zero byte after a '<' for a tag without a name and
  // report that instead.
  if (const char* wide = WideEncoding(text)) {
    return XmlFault{0, std::string("the file is in ") + wide + ": the library reads UTF-8: save it as UTF-8"};
  }
  Scan scan(text);
  scan.Run();
  return scan.Fault();
}

// A declared name wins over the bytes: "GBK" is returned as written even if the bytes are valid
// UTF-8. The bytes are checked only when the declaration says UTF-8 or ASCII, or names nothing.
std::string OtherEncoding(const std::string& text) {
  std::string declared = DeclaredEncoding(text);
  std::string lower = Lower(declared);
  // ASCII is UTF-8's first half.
  bool utf8 = lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii";
  if (!declared.empty() && !utf8) return declared;
  return IsUtf8(text) ? "" : "not UTF-8";
}

// Covers the text up to the first fault only; a tag that is itself at fault is not counted.
CrowdedElement MostAttributes(const std::string& text) {
  Scan scan(text);
  scan.Run();
  return scan.Crowded();
}

}  // namespace kvsim
