// kvril-sim check: what the library will do with a cloud XML file. Each
// checker walks the document with the names the decoders use
// (formats/KvrCloudXmlNames.h), runs the library's own decoder on the file and
// reports the values the library holds afterwards, read back through its
// exported accessors; the walk adds the lines and what is ignored.
//
// Ownership: a CheckedFile owns its text and document; every Finding and
// UsedValue is a copy.
#ifndef KVRIL_TOOLS_SIM_CHECK_H
#define KVRIL_TOOLS_SIM_CHECK_H

#include <tinyxml2.h>

#include <map>
#include <string>
#include <vector>

#include "Json.h"
#include "LibraryLog.h"
#include "Session.h"
#include "formats/XmlMarkup.h"

namespace kvsim {

enum class Severity { kWarning, kError };

struct Finding {
  Severity severity;
  // The rule, a stable name for --werror=NAME and --no-warn=NAME (as a
  // compiler's -Wname); Rules() lists them.
  std::string rule;
  int line;    // 0: the file as a whole
  int column;  // 0: not known
  std::string message;
  bool promoted = false;  // a warning made an error by --werror
};

// One setting the library reads: where, what the file says, what the library
// holds (or acts on) afterwards.
struct UsedValue {
  int line;
  int column;
  std::string name;   // "config@switch", "signalSmooth/item@smoothQueueSize", ...
  std::string text;   // as stored in the file
  std::string value;  // as the library holds it; in text, "(role)" where it is no value
  std::string note;   // where the value acted on differs, or has no effect
  // "value", or what the entry is instead of a value the library holds:
  // "parameter" (a parameter's name), "pattern", "replaced", "dropped".
  std::string role = "value";
  bool absent = false;  // a value the library does not hold
};

struct FileReport {
  std::string file;  // as the user named it
  std::string kind;  // "feature", "band", "chipset"
  std::vector<UsedValue> used;
  std::vector<Finding> findings;
  std::vector<std::string> lines;  // the kind's own report (band table, chipset winners)
  std::vector<LogLine> log;        // the library's log lines while it read the file
  // Lists and rule sets the file replaces ("config/failcause", "smsRetry"),
  // with the line of the element that replaces them.
  std::map<std::string, int> replaced;
  // Chipset, for one device: where each parameter's value comes from
  // ("file line N", or "property: why").
  std::map<std::string, std::string> sources;
  Json data = Json::Object();  // the same, for --json
};

// The file's text and document (entities processed, whitespace kept, as the
// decoders load it), with the columns of elements and attributes.
class CheckedFile {
 public:
  // Reads `path` ("-" is standard input) and parses it.
  explicit CheckedFile(const std::string& path);

  const std::string& Path() const { return path_; }
  const std::string& Text() const { return text_; }
  const tinyxml2::XMLDocument& Doc() const { return doc_; }
  // Why the library refuses the file whole before parsing it, in its words
  // after the file's name ("the file has more than 262144 nodes"); "" when
  // it is within the limits (formats/XmlMarkup.h). A refused file is not
  // parsed, and its refusal is its ErrorText().
  const std::string& Refusal() const { return refusal_; }
  // What the pass over the bytes found: which limit refused the file.
  kvril::Markup Verdict() const { return verdict_; }
  // False when the text is not XML the decoders can read: a refusal, a parse
  // error, an empty file, or no root element (the decoders then keep their
  // values).
  bool Parsed() const { return error_.empty(); }
  // Why the file is not read, and the line (0: the file as a whole).
  int ErrorLine() const { return errorLine_; }
  const std::string& ErrorText() const { return error_; }
  // 1-based column of the element's "<name", or of its attribute's name.
  int Column(const tinyxml2::XMLElement& element) const;
  int Column(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute& attr) const;

 private:
  int Find(int line, const std::string& needle, int from) const;
  // Finds each start tag in document order, so that elements of one name
  // sharing a line each get their own column.
  void LocateElements();
  std::string path_;
  std::string text_;
  std::string refusal_;
  kvril::Markup verdict_ = kvril::Markup::kWithinLimits;
  std::vector<size_t> lineStarts_;
  std::string error_;
  int errorLine_ = 0;
  tinyxml2::XMLDocument doc_{true, tinyxml2::PRESERVE_WHITESPACE};
  std::map<const tinyxml2::XMLElement*, int> columns_;
};

// Shared by the three checkers: records findings and used values at the
// place of a node.
class Checker {
 public:
  Checker(const CheckedFile& file, FileReport& report) : file_(file), report_(report) {}

  void Warn(const char* rule, const tinyxml2::XMLElement& at, const std::string& message) {
    Add(Severity::kWarning, rule, at, message);
  }
  void Error(const char* rule, const tinyxml2::XMLElement& at, const std::string& message) {
    Add(Severity::kError, rule, at, message);
  }
  void Warn(const char* rule, const tinyxml2::XMLElement& at, const tinyxml2::XMLAttribute& attr,
            const std::string& message);
  // Records a used entry and returns it, for the caller to mark its role.
  UsedValue& Use(const tinyxml2::XMLElement& at, const tinyxml2::XMLAttribute& attr, const std::string& name,
                 const std::string& value, const std::string& note = "");
  void Add(Severity severity, const char* rule, const tinyxml2::XMLElement& at, const std::string& message);

  // Warns of each attribute of `element` not among `known`, suggesting the
  // nearest known name.
  void IgnoredAttributes(const tinyxml2::XMLElement& element, const std::vector<std::string>& known);
  // Warns when the element holds text: values are attributes.
  void IgnoredText(const tinyxml2::XMLElement& element);
  // The children of a list: from the first named `firstName`, every sibling
  // element whatever its name (warned when it is not `firstName`); earlier
  // children are warned of as not read.
  std::vector<const tinyxml2::XMLElement*> List(const tinyxml2::XMLElement& parent, const char* firstName);
  // The first child named `name`; later ones are warned of as ignored.
  const tinyxml2::XMLElement* Section(const tinyxml2::XMLElement& parent, const char* name);
  // Warns of each child element whose name is not among `known`; where the
  // name is a slip of a known one that `follows` has, its text says what the
  // phone does without that element.
  void UnknownChildren(const tinyxml2::XMLElement& parent, const std::vector<std::string>& known,
                       const std::map<std::string, std::string>& follows = {});
  // Warns when an int attribute's text is not read whole as a number, or
  // names a number beyond the int range (beyond 0..4294967295 when
  // `asUnsigned`: the library takes it as unsigned). `read` is what the
  // library reads.
  void IntText(const tinyxml2::XMLElement& at, const tinyxml2::XMLAttribute& attr, const std::string& read,
               bool asUnsigned = false);

  const CheckedFile& File() const { return file_; }
  FileReport& Report() { return report_; }

 private:
  const CheckedFile& file_;
  FileReport& report_;
};

// Every rule of check, with what it finds, in the order --help lists them.
struct Rule {
  const char* name;
  Severity severity;
  const char* finds;
};
const std::vector<Rule>& Rules();

// True when the text reads whole as an int the way the library reads one
// (white space, an optional sign, digits, nothing after them).
bool IsWholeInt(const char* text);

std::vector<std::string> Names(const char* const* begin, const char* const* end);
template <size_t N>
std::vector<std::string> Names(const char* const (&names)[N]) {
  return Names(names, names + N);
}

// "feature", "band" or "chipset" from the root's children, else from the
// file name; "" when it cannot be told.
std::string KindOf(const CheckedFile& file);

// The checkers. Each lays the file into the session's cloud tree, decodes
// it through the library and fills `report`.
struct CheckContext {
  const Session& session;
  // The session's KVRIL_CUST_ROOT. Empty: the file is in place and the
  // library has just decoded it for the one device given.
  std::string cloudRoot;
};
void CheckFeature(const CheckedFile& file, const CheckContext& context, FileReport& report);
// The walk alone, of a file the library has just decoded; `window` is the
// smoothing window a cache holds afterwards.
void ExplainFeature(const CheckedFile& file, const ConfigApi& api, int window, FileReport& report);
void CheckBand(const CheckedFile& file, const CheckContext& context, FileReport& report);
// `devices`: explicit identities; empty means every product the file names.
struct DeviceIdentity {
  std::string prism;
  std::string model;
  std::string vendor;
  std::string country;
};
void CheckChipset(const CheckedFile& file, const CheckContext& context, const std::vector<DeviceIdentity>& devices,
                  FileReport& report);
// The parameter names of a chipset parameter file, in file order. Throws a
// ToolError naming the file when it is not read or has no parameter list.
std::vector<std::string> ChipsetParamNames(const CheckedFile& file);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_CHECK_H
