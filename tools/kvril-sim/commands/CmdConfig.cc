// kvril-sim config: a feature configuration file through its decoder, and
// the store it leaves, each value with where it comes from.
#include <algorithm>
#include <climits>
#include <iostream>

#include "Check.h"
#include "CloudFileRun.h"
#include "Commands.h"
#include "CommonOptions.h"
#include "Json.h"
#include "Lookups.h"
#include "Report.h"
#include "Text.h"
#include "formats/KvrCloudPaths.h"
#include "formats/KvrCloudXmlNames.h"

namespace kvsim {
namespace {

const CommandSpec kConfig{"config",
                          "FILE",
                          "Decodes a feature configuration file and prints the store.",
                          "FILE is read as cellular_cloud/brook/ril_feature_config.xml. Each value says where it\n"
                          "comes from: built in, the file (with its line), or bounded by the library.",
                          WithLibrary({JsonOption(), {"key", "NAME", "also print this signal setting (repeatable)"}}),
                          1,
                          1,
                          {"ril_feature_config.xml                   # the store after the decode",
                           "ril_feature_config.xml --key smoothQueSize --log   # a key of the file, the radio log",
                           "--json ril_feature_config.xml"}};

// Stands in the text output for a number the getter left unset and for an empty SMS rule set. The
// JSON output has an empty value or an empty array there instead.
constexpr char kUnset[] = "(none)";

// Where a setting of the store comes from: "file line N" (and how the
// library bounds it), else "built in".
struct Provenance {
  std::string source;  // "file", "built in", "not set"
  // 0 means there is no line to give; JsonSource then leaves the "line" member out.
  int line = 0;
  // Extra words on the value, empty when there are none.
  std::string note;
  std::string Text() const {
    std::string text = source == "file" ? "file line " + std::to_string(line) : source;
    return note.empty() ? text : text + ", " + note;
  }
};

// Answers where a stored value came from, using the report ExplainFeature filled. Single settings
// are searched for among the used values, while whole lists are found by element name in the
// replaced map.
class StoreSources {
 public:
  // Keeps a reference and copies nothing, so the report must outlive this object. RunConfig
  // declares the report first, which makes it the later of the two to be destroyed.
  explicit StoreSources(const FileReport& report) : report_(report) {}

  // The setting read under one of `names` ("config@switch"), the last one
  // the file sets; `builtIn` tells a key the
  // library has before any file.
  Provenance Of(const std::vector<std::string>& names, bool builtIn) const {
    const UsedValue* last = nullptr;
    for (const UsedValue& u : report_.used) {
      if (std::find(names.begin(), names.end(), u.name) != names.end() && u.value != "(replaced)") last = &u;
    }
    if (last != nullptr) return Provenance{"file", last->line, last->note};
    return Provenance{builtIn ? "built in" : "not set", 0, ""};
  }
  // A list or rule set: replaced by the file from the line of its element.
  Provenance OfList(const std::string& name) const {
    // The map gives the line of the replacing element. A name that is absent means the file left
    // the list alone.
    auto it = report_.replaced.find(name);
    if (it == report_.replaced.end()) return Provenance{"built in", 0, ""};
    return Provenance{"file", it->second, ""};
  }

 private:
  // Not owned; see the constructor for the lifetime it needs.
  const FileReport& report_;
};

// Keeps the order of the items; an empty vector gives an empty array.
Json JsonList(const std::vector<std::string>& items) {
  Json list = Json::Array();
  for (const std::string& item : items) list.Push(item);
  return list;
}

// Works on its own copy of the entry and returns it extended. "source" is always written, "line"
// only above 0 and "note" only when there is one, so readers of the JSON must treat the last two
// as optional.
Json JsonSource(Json entry, const Provenance& p) {
  entry.Set("source", p.source);
  if (p.line > 0) entry.Set("line", p.line);
  if (!p.note.empty()) entry.Set("note", p.note);
  return entry;
}

// Decodes the file through the library, explains it separately with ExplainFeature, then builds
// the text lines and the JSON values side by side from the same getters. Which of the two is
// printed is decided only at the end, so a new setting belongs in the shared row helpers, not in
// one output branch.
int RunConfig(const Args& args) {
  const std::string& path = args.Positional()[0];
  CloudFileRun run(path, kvril::kFeatureConfigPath);
  const CheckedFile& file = run.File();
  const Session& session = run.Start(args);
  ConfigApi config = BindConfig(session.Lib());
  Report report(std::cout, session);
  // Must come before the rows below, whose getters read the store this call leaves.
  config.decode();
  FileReport explained;
  // For an unparsed file the report stays empty, so built-in keys show "built in" and extra keys
  // show "not set".
  if (file.Parsed()) ExplainFeature(file, config, SmoothingWindow(BindCache(session.Lib())), explained);
  StoreSources sources(explained);

  std::vector<std::string> signalKeys = Names(kvril::xmlnames::kSignalKeys);
  // Taken before extra keys are appended. The signal loop compares its index with this number to
  // tell built-in keys from added ones, so the built-in keys must stay at the front of the list.
  size_t builtIn = signalKeys.size();
  std::vector<std::string> extra = args.All("key");
  // Keys the file adds to the store, misspelt ones among them, are shown too.
  const std::string itemPrefix = std::string(kvril::xmlnames::kSectionSignalSmooth) + "/" + kvril::xmlnames::kItem + "@";
  for (const UsedValue& u : explained.used) {
    // Only names that begin with the item prefix count, and the rest of the name is the key: the
    // prefix followed by "abc" adds "abc".
    if (u.name.compare(0, itemPrefix.size(), itemPrefix) == 0) extra.push_back(u.name.substr(itemPrefix.size()));
  }
  // The search covers the growing list, so a key given twice with --key, or both asked for and set
  // in the file, gets one row.
  for (const std::string& key : extra) {
    if (std::find(signalKeys.begin(), signalKeys.end(), key) == signalKeys.end()) signalKeys.push_back(key);
  }
  std::vector<std::string> lines;
  if (!file.Parsed())
    lines.push_back(NotRead(file));
  Json values = Json::Array();
  // Adds one text line and one JSON value per call, so the two outputs cannot drift apart. The
  // getter is passed in because the signal and call self-cure settings are read by different
  // library functions.
  auto intRow = [&](const std::string& group, const std::string& key, const std::vector<std::string>& names, bool known,
                    void (*get)(std::string, int*) noexcept) {
    // A marker set before the call: if it is still there afterwards, the getter stored nothing and
    // the setting is shown as unset.
    int value = INT_MIN;
    get(key, &value);
    Provenance p = sources.Of(names, known);
    std::string shown = value == INT_MIN ? kUnset : std::to_string(value);
    lines.push_back("  " + Padded(key, 30) + Padded(shown, 12) + p.Text());
    values.Push(JsonSource(
        Json::Object().Set("group", group).Set("key", key).Set("value", value == INT_MIN ? Json() : Json(value)), p));
  };
  lines.push_back("signal smoothing");
  // The index is needed as well as the key: with 10 built-in keys, indexes 0 to 9 are marked as
  // known and index 10 onwards as added.
  for (size_t i = 0; i < signalKeys.size(); ++i) {
    const std::string& key = signalKeys[i];
    // The section's own switch attribute and the items both set keys.
    intRow("signal", key, {"signalSmooth@" + key, "signalSmooth/item@" + key}, i < builtIn, config.signalInt);
  }
  lines.push_back("call self-cure");
  // These three are passed as known, so without an entry in the file they are reported as built
  // in.
  intRow("callSelfcure", kvril::kKeyCallSelfcureSwitch, {"config@switch"}, true, config.callSelfcureInt);
  intRow("callSelfcure", kvril::kKeyCallSelfcureTimer, {"config@timer"}, true, config.callSelfcureInt);
  intRow("callSelfcure", kvril::kKeyFusionCallSwitch, {"fusioncall@fusioncall_switch"}, true, config.callSelfcureInt);

  Json lists = Json::Array();
  // The label heads the text line, the id names the list in JSON, and replacedBy is the element
  // name looked up in the report. A wrong replacedBy would make a replaced list appear as built
  // in.
  auto listRow = [&](const std::string& label, const std::string& id, const std::vector<std::string>& items,
                     const std::string& replacedBy) {
    Provenance p = sources.OfList(replacedBy);
    lines.push_back(Padded(label, 32) + Joined(items) + "  [" + p.Text() + "]");
    lists.Push(JsonSource(Json::Object().Set("list", id).Set("items", JsonList(items)), p));
  };
  listRow("  failure causes", "callCauses", config.causes(), "config/failcause");
  listRow("  PLMNs", "callPlmns", config.plmns(), "config/plmnlist");
  // Builds the rule text and its JSON form in one pass. Causes are separated by "; " and each is
  // followed by its networks, so causes 17 and 38 read "17: ...; 38: ...".
  std::string rules;
  Json jsonRules = Json::Array();
  for (const auto& [cause, plmns] : config.smsRules()) {
    rules += (rules.empty() ? "" : "; ") + std::to_string(cause) + ": " + Joined(plmns);
    jsonRules.Push(Json::Object().Set("cause", cause).Set("plmns", JsonList(plmns)));
  }
  // The rule set has one source as a whole, not one per cause, since the file replaces it in one
  // piece.
  Provenance ruleSource = sources.OfList(kvril::xmlnames::kSectionSmsRetry);
  lines.push_back(Padded("SMS retry rules", 32) + (rules.empty() ? kUnset : rules) + "  [" + ruleSource.Text() + "]");
  listRow("FacNotSuppAsNoNwFeature", "facNotSuppPlmns", config.facNotSuppPlmns(), "FacNotSuppAsNoNwFeature/plmnlist");
  listRow("forceUssdOnePopFeature", "forceUssdPlmns", config.forceUssdPlmns(), "forceUssdOnePopFeature/plmnlist");

  // The text lines have been collected by now but are dropped here, so report.Step adds nothing to
  // the document.
  if (args.Has("json")) {
    Json doc = JsonDocument("config");
    doc.Set("file", path).Set("read", file.Parsed()).Set("values", values).Set("lists", lists);
    doc.Set("smsRetryRules", JsonSource(Json::Object().Set("rules", jsonRules), ruleSource));
    std::cout << doc.Dump();
    return ReadStatus(file, path);
  }
  report.Step(lines);
  return ReadStatus(file, path);
}

}  // namespace

// The spec and the function are local to this file; the rest of the program reaches them through
// this pair.
const Command kConfigCommand{&kConfig, RunConfig};

}  // namespace kvsim
