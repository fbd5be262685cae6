// check for ril_feature_config.xml.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>

#include "Api.h"
#include "Check.h"
#include "Lookups.h"
#include "Text.h"
#include "formats/AtoiText.h"
#include "formats/KvrCloudPaths.h"
#include "formats/KvrCloudXmlNames.h"

namespace kvsim {
namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
namespace names = kvril::xmlnames;

// Given as the note of values that are decoded but change nothing: the switches of three sections,
// the poor-signal threshold and unknown signal keys.
constexpr char kNoEffect[] = "no effect: nothing in the library acts on it";

// Marks that take the place of a used value: kNone for a key the getter gave no value for,
// kMissing for a file entry absent from the library's list or rules, kDropped for an SMS rule that
// is not kept. The code below compares values with them to set absent and role, so the texts must
// stay distinct.
constexpr char kNone[] = "(none)";
constexpr char kMissing[] = "(missing)";
constexpr char kDropped[] = "(dropped)";

// The value under `key` after the decode, or kNone.
template <typename Getter>
std::string IntValue(Getter get, const std::string& key) {
  // INT_MIN marks a value the getter has not written. The getter's own result is not looked at, so
  // what counts is only whether this variable changed.
  int value = INT_MIN;
  get(key, &value);
  return value == INT_MIN ? kNone : std::to_string(value);
}

// Walks the parsed file section by section and pairs each setting with what the library holds for
// it, adding a used value to the report and findings where the two part. It does not decode
// anything itself: the library must have decoded this same file before Run, or the values compared
// belong to another state.
class FeatureChecker {
 public:
  // The api is held by reference, so it must outlive the checker. The window is the length the
  // library's smoothing really uses, which Bounds compares with the length asked for.
  FeatureChecker(const CheckedFile& file, FileReport& report, const ConfigApi& api, int window)
      : c_(file, report), api_(api), window_(window) {}

  void Run(const XMLElement& root) {
    std::vector<std::string> sections = Names(names::kFeatureSections);
    // Elements that are not sections are reported first, together with what stays in force for
    // each absent section, so a misspelt name can be explained by its effect.
    c_.UnknownChildren(root, sections, BuiltInSections(root, sections));
    bool any = false;
    for (const std::string& name : sections) any = any || root.FirstChildElement(name.c_str()) != nullptr;
    // The section calls below still run after this error. They find nothing, so the report then
    // holds no used values from this checker.
    if (!any) {
      std::string list;
      for (const std::string& name : sections) list += (list.empty() ? "" : ", ") + name;
      c_.Error("nothing-read", root,
               "no section the library reads under <" + std::string(root.Name()) +
                   ">: the file changes nothing (sections: " + list + ")");
    }
    if (const XMLElement* s = c_.Section(root, names::kSectionConfig)) Config(*s);
    if (const XMLElement* s = c_.Section(root, names::kSectionSignalSmooth)) SignalSmooth(*s);
    if (const XMLElement* s = c_.Section(root, names::kSectionSmsRetry)) SmsRetry(*s);
    if (const XMLElement* s = c_.Section(root, names::kSectionFusionCall)) {
      Switches(*s, {kvril::kKeyFusionCallSwitch}, "");
      // The empty list means that no child element is known here, so the section may carry
      // attributes only.
      c_.UnknownChildren(*s, {});
    }
    if (const XMLElement* s = c_.Section(root, names::kSectionFacNotSupp)) {
      Switches(*s, {kvril::kKeyFacNotSuppAsNoNwFeatureSwitch}, kNoEffect);
      c_.UnknownChildren(*s, {names::kListPlmn});
      // True means that entries shorter than three characters are passed over before matching. The
      // force-USSD list below passes false and counts every entry that has the attribute.
      PlmnList(*s, api_.facNotSuppPlmns(), true);
    }
    if (const XMLElement* s = c_.Section(root, names::kSectionForceUssd)) {
      Switches(*s, {kvril::kKeyForceUssdOnePopFeatureSwitch}, kNoEffect);
      c_.UnknownChildren(*s, {names::kListPlmn});
      PlmnList(*s, api_.forceUssdPlmns(), false);
    }
  }

 private:
  // What the phone keeps for each section the file does not have, where a
  // misspelt element may have meant it.
  std::map<std::string, std::string> BuiltInSections(const XMLElement& root, const std::vector<std::string>& sections) {
    // Only sections absent from the file get an entry, keyed by the section's right name.
    std::map<std::string, std::string> follows;
    for (const std::string& name : sections) {
      if (root.FirstChildElement(name.c_str()) != nullptr) continue;
      std::string values;
      // The first pair is preceded by a colon and later ones by a comma, so two keys give ": a 1,
      // b 2", ready to follow the sentence without further joining.
      auto add = [&](const std::string& key, const std::string& value) {
        values += (values.empty() ? ": " : ", ") + key + " " + value;
      };
      if (name == names::kSectionSignalSmooth) {
        for (const char* key : names::kSignalKeys) add(key, IntValue(api_.signalInt, key));
        follows[name] = "smoothing keeps its built-in values" + values;
      } else if (name == names::kSectionConfig) {
        for (const char* key : {kvril::kKeyCallSelfcureSwitch, kvril::kKeyCallSelfcureTimer}) {
          add(key, IntValue(api_.callSelfcureInt, key));
        }
        follows[name] = "call self-cure keeps its built-in values" + values + " and its built-in lists";
      } else {
        follows[name] = "the phone keeps its built-in values for <" + name + ">";
      }
    }
    return follows;
  }

  // A window or a count with no number at all is read as 0: not a value
  // anyone means.
  bool NoNumber(const XMLElement& item, const XMLAttribute& attr) {
    static const char* const kCounts[] = {kvril::kKeySmoothQueueSize, kvril::kKeyQuickDescendMaxNum,
                                          kvril::kKeySlowSmoothCycle, kvril::kKeyFastSmoothCycle};
    std::string text = attr.Value();
    // Only these four keys are held to the rule; a switch or threshold without digits is left to
    // IntText.
    bool count = std::any_of(std::begin(kCounts), std::end(kCounts),
                             [&](const char* key) { return std::strcmp(attr.Name(), key) == 0; });
    // One digit anywhere is enough to pass: "x5" returns false and goes on to IntText, while "abc"
    // or an empty value is an error here.
    if (!count || text.find_first_of("0123456789") != std::string::npos) return false;
    c_.Error("no-number", item,
             "the value " + Quoted(text, true) + " of '" + attr.Name() + "' holds no number: the library reads " +
                 std::to_string(kvril::AtoiText(attr.Value())) + ", which no one means for a window or a count");
    // True tells SignalSmooth to leave out IntText, so that one bad value does not give two
    // findings.
    return true;
  }

  // The section's own int attributes, held in the map of `section`.
  void Switches(const XMLElement& section, const std::vector<std::string>& keys, const std::string& note) {
    c_.IgnoredAttributes(section, keys);
    c_.IgnoredText(section);
    for (const std::string& key : keys) {
      const XMLAttribute* attr = section.FindAttribute(key.c_str());
      if (attr == nullptr) continue;
      // The value shown is the library's where it can be asked, while IntText on the next line
      // judges the file's text against its atoi reading.
      std::string value = SectionValue(section.Name(), *attr);
      c_.IntText(section, *attr, std::to_string(kvril::AtoiText(attr->Value())));
      // Use returns the record it has just added, which lets absent be set in place. It is true
      // only when the library was asked and gave no value.
      c_.Use(section, *attr, std::string(section.Name()) + "@" + key, value, note).absent = value == kNone;
    }
  }

  // Chooses the getter by section. The fusion-call switch is read through the same getter as the
  // call self-cure values, and the signal section has its own. The remaining sections fall through
  // to the file's own reading, which can never equal kNone, so their records are not marked
  // absent.
  std::string SectionValue(const std::string& section, const XMLAttribute& attr) {
    if (section == names::kSectionConfig || section == names::kSectionFusionCall) {
      return IntValue(api_.callSelfcureInt, attr.Name());
    }
    if (section == names::kSectionSignalSmooth) return IntValue(api_.signalInt, attr.Name());
    // The switches of the other sections are held where no operation returns
    // them: the file's reading stands for the value.
    return std::to_string(kvril::AtoiText(attr.Value()));
  }

  void Config(const XMLElement& s) {
    Switches(s, {kvril::kKeyCallSelfcureSwitch, kvril::kKeyCallSelfcureTimer}, "");
    c_.UnknownChildren(s, {names::kListFailcause, names::kListPlmn});
    if (const XMLElement* list = c_.Section(s, names::kListFailcause)) {
      // No skip function is given for either list of this section: each item that has its
      // attribute must match one entry of the library's list.
      Items(*list, kvril::kKeyCause, api_.causes(), "config/failcause/item@cause", nullptr);
    }
    if (const XMLElement* list = c_.Section(s, names::kListPlmn)) {
      Items(*list, kvril::kKeyPlmn, api_.plmns(), "config/plmnlist/item@plmn", nullptr);
    }
  }

  // Items of a list whose attribute `attr` is appended to `held` (the
  // library's list afterwards), each transformed as `skip` decides.
  void Items(const XMLElement& list, const char* attr, const std::vector<std::string>& held, const std::string& name,
             bool (*skip)(const char*)) {
    // The part of the name before the last slash is the list's path: "config/plmnlist/item@plmn"
    // gives "config/plmnlist". It is entered even when the list has no items.
    c_.Report().replaced[name.substr(0, name.rfind('/'))] = list.GetLineNum();
    // Counts only the items the library is expected to append, so it is also the place of the next
    // one in held. For items A, one without the attribute, then B, A is compared with held[0] and
    // B with held[1]. Advancing it for a skipped item would shift every later comparison.
    size_t index = 0;
    for (const XMLElement* item : c_.List(list, names::kItem)) {
      c_.IgnoredAttributes(*item, {attr});
      c_.IgnoredText(*item);
      c_.UnknownChildren(*item, {});
      const XMLAttribute* value = item->FindAttribute(attr);
      if (value == nullptr) {
        c_.Warn("incomplete-item", *item, "an <" + std::string(item->Name()) + "> without '" + attr + "' is skipped");
        continue;
      }
      // This must come before index moves on, because a skipped PLMN takes no place in held.
      if (skip != nullptr && skip(value->Value())) {
        c_.Warn("short-plmn", *item, *value,
                "the PLMN " + Quoted(value->Value(), true) +
                    " is skipped: the library needs at least the three MCC digits");
        continue;
      }
      // More items than entries is possible, so the bound is tested before held is read.
      std::string stored = index < held.size() ? held[index] : kMissing;
      ++index;
      // Here index is already one past this item's place, hence "greater than": with two entries
      // held, the third item has index 3 and is marked absent.
      c_.Use(*item, *value, name, stored, stored != value->Value() ? "normalised: MCC and MNC without leading zeros" : "")
          .absent = index > held.size();
    }
    // Catches a difference either way, entries the file does not explain as well as items the
    // library lacks. It means the skip rules above no longer agree with the library's.
    if (index != held.size()) {
      c_.Error("library-mismatch", list,
               "the library holds " + std::to_string(held.size()) + " entries for <" + list.Name() +
                   ">, the checker counted " + std::to_string(index) + ": please report this");
    }
  }

  void PlmnList(const XMLElement& section, const std::vector<std::string>& held, bool normalised) {
    const XMLElement* list = c_.Section(section, names::kListPlmn);
    if (list == nullptr) return;
    // Counts characters, not digits: "46" is skipped and "460" is kept. The lambda captures
    // nothing, so the unary plus below can turn it into the plain function pointer that Items
    // takes.
    auto tooShort = [](const char* text) { return std::strlen(text) < 3; };
    Items(*list, kvril::kKeyPlmn, held, std::string(section.Name()) + "/plmnlist/item@plmn",
          normalised ? +tooShort : nullptr);
  }

  void SignalSmooth(const XMLElement& s) {
    Switches(s, {kvril::kKeySignalSmoothSwitch}, "");
    std::map<std::string, size_t> setAt;  // key -> index in used
    if (const XMLAttribute* attr = s.FindAttribute(kvril::kKeySignalSmoothSwitch)) {
      // Switches has just added the switch's record as the last one, so its index is the size less
      // one. Nothing may be added to used between that call and this line.
      setAt[attr->Name()] = c_.Report().used.size() - 1;
    }
    std::vector<std::string> known = Names(names::kSignalKeys);
    for (const XMLElement* item : c_.List(s, names::kItem)) {
      c_.IgnoredText(*item);
      c_.UnknownChildren(*item, {});
      // The key of an item is the name of its first attribute, so the order of attributes in the
      // file matters.
      const XMLAttribute* first = item->FirstAttribute();
      if (first == nullptr) {
        c_.Warn("incomplete-item", *item, "an <" + std::string(item->Name()) + "> without attributes is skipped");
        continue;
      }
      for (const XMLAttribute* more = first->Next(); more != nullptr; more = more->Next()) {
        c_.Warn("unknown-attribute", *item, *more,
                "attribute '" + std::string(more->Name()) +
                    "' is ignored: the library reads only the first attribute of an <item>");
      }
      std::string key = first->Name();
      // The whole file is decoded by now, so for a key given twice this is the final value at both
      // places. That is why the earlier record is rewritten below.
      std::string value = IntValue(api_.signalInt, key);
      if (!NoNumber(*item, *first)) c_.IntText(*item, *first, std::to_string(kvril::AtoiText(first->Value())));
      std::string note;
      if (std::find(known.begin(), known.end(), key) == known.end()) {
        c_.Warn("unknown-key", *item, *first,
                "'" + key + "' is not a setting the library acts on: it is stored as a new key " +
                    "that nothing reads" + NearestName(key, known));
        note = kNoEffect;
      } else if (key == kvril::kKeyPoorSignalThresh) {
        // A known key, so there is no unknown-key warning, only the note that it changes nothing.
        note = kNoEffect;
      }
      auto earlier = setAt.find(key);
      if (earlier != setAt.end()) {
        UsedValue& before = c_.Report().used[earlier->second];
        c_.Warn("set-again", *item, *first,
                "'" + key + "' is set again: this value replaces the one at line " + std::to_string(before.line));
        before.value = "(replaced)";
        before.role = "replaced";
        before.note = "replaced by line " + std::to_string(first->GetLineNum());
      }
      // Taken before Use adds the record, when the size is the index the new record will get.
      // After the call it would be one too high.
      setAt[key] = c_.Report().used.size();
      c_.Use(*item, *first, "signalSmooth/item@" + key, value, note).absent = value == kNone;
    }
    // Runs after all items, when setAt points to the last record of each key; a note set earlier
    // could land on a value that is replaced later.
    Bounds(setAt);
  }

  // What the smoothing caches act on where it differs from the stored value.
  void Bounds(const std::map<std::string, size_t>& setAt) {
    // Compares as text the stored queue size with the window in use. If 50 is stored and the
    // window is 20, the record keeps 50 and gets the note and a warning.
    auto at = setAt.find(kvril::kKeySmoothQueueSize);
    if (at != setAt.end() && c_.Report().used[at->second].value != std::to_string(window_) &&
        c_.Report().used[at->second].value != "(replaced)") {
      UsedValue& used = c_.Report().used[at->second];
      used.note = "bounded: the smoothing window holds " + std::to_string(window_);
      // The finding is built by hand from the record's line and column, since the element and
      // attribute that Warn takes are no longer at hand.
      c_.Report().findings.push_back(Finding{Severity::kWarning, "bounded-window", used.line, used.column,
                                             "smoothQueueSize " + used.value +
                                                 " is out of range: the library bounds the window to " +
                                                 std::to_string(window_)});
    }
    auto sw = setAt.find(kvril::kKeySignalSmoothSwitch);
    if (sw != setAt.end()) {
      UsedValue& used = c_.Report().used[sw->second];
      // Any value but 1 counts as off, so 2 gets the note just as 0 does.
      if (used.value != "1" && used.value != "(replaced)") used.note = "smoothing off: only 1 turns it on";
    }
  }

  void SmsRetry(const XMLElement& s) {
    c_.IgnoredAttributes(s, {kvril::kKeySmsRetrySwitch});
    c_.IgnoredText(s);
    if (const XMLAttribute* attr = s.FindAttribute(kvril::kKeySmsRetrySwitch)) {
      // The file's own reading is shown, as with the other switches that no operation returns.
      std::string value = std::to_string(kvril::AtoiText(attr->Value()));
      c_.IntText(s, *attr, value);
      c_.Use(s, *attr, "smsRetry@smsRetrySwitch", value, kNoEffect);
    }
    c_.Report().replaced[s.Name()] = s.GetLineNum();
    std::map<int, std::vector<std::string>> rules = api_.smsRules();
    // Holds only codes whose rule was accepted, with the line of that rule; a dropped rule does
    // not claim its code.
    std::map<int, int> firstLine;
    for (const XMLElement* cause : c_.List(s, names::kListFailcause)) {
      c_.IgnoredAttributes(*cause, {kvril::kKeyCode});
      c_.IgnoredText(*cause);
      c_.UnknownChildren(*cause, {names::kListPlmn});
      // Items are examined before the code is, so their findings appear even when the whole rule
      // is dropped. Only items with a PLMN attribute count.
      size_t plmns = 0;
      if (const XMLElement* list = c_.Section(*cause, names::kListPlmn)) {
        for (const XMLElement* item : c_.List(*list, names::kItem)) {
          c_.IgnoredAttributes(*item, {kvril::kKeyPlmn});
          c_.IgnoredText(*item);
          const XMLAttribute* plmn = item->FindAttribute(kvril::kKeyPlmn);
          if (plmn == nullptr) {
            c_.Warn("incomplete-item", *item, "an <" + std::string(item->Name()) + "> without 'plmn' is skipped");
            continue;
          }
          ++plmns;
        }
      }
      const XMLAttribute* codeAttr = cause->FindAttribute(kvril::kKeyCode);
      if (codeAttr == nullptr) {
        c_.Warn("dropped-rule", *cause, "a <" + std::string(cause->Name()) + "> without 'code' is dropped");
        continue;
      }
      int code = kvril::AtoiText(codeAttr->Value());
      c_.IntText(*cause, *codeAttr, std::to_string(code));
      std::string value;
      // The order of the tests matters. A rule without PLMNs is dropped before the duplicate test,
      // so if code 5 comes first with no PLMN and then with one, the second is the rule that wins.
      if (code == -1) {
        c_.Warn("dropped-rule", *cause, *codeAttr, "the rule is dropped: the library takes code -1 as no code");
        value = kDropped;
      } else if (plmns == 0) {
        c_.Warn("dropped-rule", *cause, *codeAttr,
                "the rule for code " + std::to_string(code) + " is dropped: it has no PLMN");
        value = kDropped;
      } else if (firstLine.count(code) != 0) {
        c_.Warn("dropped-rule", *cause, *codeAttr,
                "a second rule for code " + std::to_string(code) + " is dropped: the first one, at line " +
                    std::to_string(firstLine[code]) + ", wins");
        value = kDropped;
      } else {
        firstLine[code] = cause->GetLineNum();
        auto rule = rules.find(code);
        // An accepted rule shows the PLMNs the library holds for the code, not those of the file,
        // so a difference between the two stays visible.
        value = rule == rules.end() ? kMissing : Joined(rule->second);
      }
      UsedValue& used = c_.Use(*cause, *codeAttr, "smsRetry/failcause@code", value);
      if (value == kDropped) used.role = "dropped";
      // A dropped rule is expected to be gone and is marked by its role; absent is kept for an
      // accepted rule that the library does not have.
      used.absent = value == kMissing;
    }
  }

  Checker c_;
  const ConfigApi& api_;
  int window_;
};

}  // namespace

// Needs a document with a root element, which is dereferenced unchecked, and an api whose library
// has already decoded this file.
void ExplainFeature(const CheckedFile& file, const ConfigApi& api, int window, FileReport& report) {
  report.kind = "feature";
  FeatureChecker checker(file, report, api, window);
  checker.Run(*file.Doc().FirstChildElement());
}

// The order is fixed: the text must be in place under the cloud root before decode, and the values
// are asked for only after it. The copy is removed once decode has returned, as the explanation
// works from the parsed document and the library's memory.
void CheckFeature(const CheckedFile& file, const CheckContext& context, FileReport& report) {
  std::string target = context.cloudRoot + "/" + kvril::kFeatureConfigPath;
  WriteText(target, file.Text());
  ConfigApi api = BindConfig(context.session.Lib());
  api.decode();
  std::remove(target.c_str());
  ExplainFeature(file, api, SmoothingWindow(BindCache(context.session.Lib())), report);
}

}  // namespace kvsim
