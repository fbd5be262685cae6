// check for chipset_prop.xml: for each device, the alternative of every
// parameter that wins, and the parameters left to the system property.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "Api.h"
#include "Check.h"
#include "Error.h"
#include "Text.h"
#include "formats/KvrCloudPaths.h"
#include "formats/KvrCloudXmlNames.h"

namespace kvsim {
namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
namespace names = kvril::xmlnames;

// The daemon's look-ups read a value into 92 bytes: a longer one falls back.
constexpr size_t kLookupBuffer = 92;
// Stands for a release, model or vendor that the file does not name.
constexpr char kOther[] = "(other)";
// The number of devices is a product of three name counts, and for a device the file is decoded
// again and its parameters walked. With 19, 29 and 19 names, plus one unnamed value each, there
// would be 20 * 30 * 20 = 12000.
constexpr size_t kMaxDevices = 4096;

// The index into this array is the level used throughout: Device::values, `named` and `firstAt_`
// follow the same order, so a change here must be made in all of them.
const char* const kLevels[] = {names::kLevelPrism, names::kLevelProduct, names::kLevelVendor};
constexpr int kVendorLevel = 2;

// The element's text as the library takes it: its first child node, when
// that is text.
const char* ValueText(const XMLElement& element) {
  // Only the first child counts. If a comment or an element comes before the text, the result is
  // null, as for an element with no content. The pointer belongs to the document.
  const tinyxml2::XMLNode* first = element.FirstChild();
  return first != nullptr && first->ToText() != nullptr ? first->Value() : nullptr;
}

// `identity` keeps vendor and country apart, for the system properties and the JSON; `values`
// holds them joined and is indexed by level during the walk.
struct Device {
  DeviceIdentity identity;
  std::string values[3];  // prism, product, vendor_country as the library matches them
  std::string Label() const {
    return "prism " + Quoted(identity.prism) + ", product " + Quoted(identity.model) + ", vendor " +
           Quoted(identity.vendor + "_" + identity.country);
  }
};

// The vendor level is matched on one string: vendor "OPEN" and country "CN" give "OPEN_CN". The
// underscore is there even when the country is empty.
Device MakeDevice(const DeviceIdentity& id) { return Device{id, {id.prism, id.model, id.vendor + "_" + id.country}}; }

// A parameter's outcome for one device.
struct Outcome {
  // With both this and `failedAt` null, the walk ended normally but no alternative applied. Fail
  // clears the winner, so the two are not set together.
  const XMLElement* winner = nullptr;
  const XMLElement* failedAt = nullptr;
  std::string failure;
  // The first alternative of the first level the walk reached where no
  // pattern matched the device, and that level.
  const XMLElement* unmatched = nullptr;
  int unmatchedLevel = 0;
};

// Two names of one length that differ in one place, a letter for a digit
// ("RIDGE-N2O", "RIDGE-N29"): a slip, where two models that differ in a
// digit are common.
bool LetterDigitSlip(const std::string& a, const std::string& b) {
  // "RIDGE-N2O" and "RIDGE-N29" differ once, O against 9, and count as a slip; "RIDGE-N29" and
  // "RIDGE-N39" differ digit against digit and do not. `slip` holds the result of the latest
  // difference, which is the only one when `differ` is 1.
  if (a.size() != b.size()) return false;
  size_t differ = 0;
  bool slip = false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    ++differ;
    bool aDigit = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
    bool bDigit = std::isdigit(static_cast<unsigned char>(b[i])) != 0;
    slip = aDigit != bDigit && (std::isalpha(static_cast<unsigned char>(a[i])) != 0 ||
                                std::isalpha(static_cast<unsigned char>(b[i])) != 0);
  }
  return differ == 1 && slip;
}

// The names of a comma-separated pattern, without the blanks around them.
std::vector<std::string> PatternNames(const std::string& group) {
  // Used for suggestions and for choosing devices; the match itself, in Walk, searches the unsplit
  // text. Empty pieces are dropped, so "A,,B," gives A and B, and an empty group gives no names.
  std::vector<std::string> names;
  size_t begin = 0;
  while (begin <= group.size()) {
    size_t end = group.find(',', begin);
    if (end == std::string::npos) end = group.size();
    // "RIDGE-N29, RIDGE-N39" names RIDGE-N39, not " RIDGE-N39".
    std::string one = Trim(group.substr(begin, end - begin));
    if (!one.empty()) names.push_back(one);
    begin = end + 1;
  }
  return names;
}

// The element belongs to the document. Names need not be unique: a file may hold two entries of
// one name, which CheckChipset merges into one outcome.
struct Param {
  const XMLElement* element;
  std::string name;
};

// Structure comes first: it checks the file without any device and collects the names in `named`,
// from which NamedDevices builds the devices. Walk then runs per parameter and device and gathers
// the stored values, while the caller passes failures to Fault. NeverWins and Faults read what was
// gathered and so belong after the last device.
class ChipsetChecker {
 public:
  ChipsetChecker(const CheckedFile& file, FileReport& report) : c_(file, report) {}

  // The parameters the library walks, or false when it walks none.
  bool Structure(const XMLElement& root, std::vector<Param>& params) {
    c_.UnknownChildren(root, {names::kParaList});
    const XMLElement* list = c_.Section(root, names::kParaList);
    if (list == nullptr) {
      c_.Error("nothing-read", root,
               "no <" + std::string(names::kParaList) + "> under <" + root.Name() +
                   ">: the library selects no parameter, every look-up falls back to its system property");
      return false;
    }
    c_.IgnoredAttributes(*list, {});
    std::vector<const XMLElement*> elements = c_.List(*list, names::kParam);
    if (elements.empty()) {
      c_.Error("nothing-read", *list,
               "no <" + std::string(names::kParam) +
                   ">: the library selects no parameter, every look-up falls back to its system property");
      return false;
    }
    for (const XMLElement* p : elements) {
      c_.IgnoredAttributes(*p, {names::kAttrGroup});
      const XMLAttribute* group = p->FindAttribute(names::kAttrGroup);
      if (group == nullptr) {
        const XMLAttribute* other = p->FirstAttribute();
        c_.Warn("incomplete-item", *p,
                "a <" + std::string(p->Name()) + "> without 'group' is skipped: 'group' holds the parameter's name" +
                    (other != nullptr ? std::string(" ('") + other->Name() + "' is not read)" : ""));
        continue;
      }
      // The skipped parameter does not reach `params`, so it is not walked. Its children are
      // checked for unknown names here, as a misspelt first-level element is one way to end up in
      // this branch.
      if (p->FirstChildElement(kLevels[0]) == nullptr) {
        c_.Warn("incomplete-item", *p,
                "the parameter " + Quoted(group->Value()) + " is skipped: it has no <" + kLevels[0] + ">");
        c_.UnknownChildren(*p, {kLevels[0]});
        continue;
      }
      c_.Use(*p, *group, std::string(names::kParaList) + "/" + names::kParam + "@" + names::kAttrGroup, "(parameter)")
          .role = "parameter";
      Level(*p, 0);
      params.push_back(Param{p, group->Value()});
    }
    // Runs after the loop because a name in one parameter may be a slip of a name in another.
    CaseSlips();
    return true;
  }

  // The walk of one parameter for one device, as the library makes it.
  bool Walk(const XMLElement* first, int level, const Device& device, Outcome& out) {
    // Alternatives are tried in document order and the search does not stop at a match, so the
    // last one that applies wins. A false return from any depth abandons the parameter for this
    // device, including a winner already found. `patterns` and `matched` tell a level whose
    // patterns all missed from one that holds only defaults.
    bool patterns = false;
    bool matched = false;
    for (const XMLElement* e = first; e != nullptr; e = e->NextSiblingElement()) {
      std::string what = "<" + std::string(e->Name()) + ">";
      const XMLAttribute* group = e->FindAttribute(names::kAttrGroup);
      // Tested before any matching, so an alternative without 'group' fails the parameter for any
      // device whose walk reaches it, even if an earlier sibling has already supplied a value.
      if (group == nullptr) return Fail(e, "a " + what + " alternative without 'group'", out);
      bool isDefault = std::strcmp(group->Value(), names::kGroupDefault) == 0;
      patterns = patterns || !isDefault;
      // The device's value is searched for inside the group text, not the other way round:
      // "RIDGE-N39" is found in "RIDGE-N29,RIDGE-N39". The search is case-sensitive, and an empty
      // device value is found in any group.
      if (!isDefault && std::strstr(group->Value(), device.values[level].c_str()) == nullptr) continue;
      matched = matched || !isDefault;
      // A default ends the descent at whatever level it stands, its own text being the value;
      // other alternatives give a value only at the vendor level.
      if (isDefault || level == kVendorLevel) {
        if (ValueText(*e) == nullptr)
          return Fail(e, "the " + what + " alternative that applies has no value text", out);
        out.winner = e;
        // Remembered across devices, even if a later sibling replaces it as winner; NeverWins
        // looks for elements that were only ever replaced.
        stored_.insert(e);
        continue;
      }
      const XMLElement* next = e->FirstChildElement(kLevels[level + 1]);
      if (next == nullptr) {
        return Fail(e, "the matching " + what + " holds no <" + std::string(kLevels[level + 1]) + ">", out);
      }
      // The same Outcome is passed down, so a value found deeper replaces an earlier winner, and
      // may itself be replaced by a later sibling at this level.
      if (!Walk(next, level + 1, device, out)) return false;
    }
    // Only the first miss is kept. It is the level where NearMiss looks for a similar name, so it
    // must be one that had patterns to compare with.
    if (patterns && !matched && out.unmatched == nullptr) {
      out.unmatched = first;
      out.unmatchedLevel = level;
    }
    return true;
  }

  // " ('RIDGE-N2O' at line 12 is a near miss of it)" for a pattern name of
  // the level from `first` on that is close to the device's `value`; else "".
  std::string NearMiss(const XMLElement& first, const std::string& value) const {
    // Returns the first close name in file order, not the closest. The limit is one edit, or one
    // per eight characters of the device's value: nine characters allow 1, sixteen allow 2. Letter
    // case is ignored in the distance, so "ridge-n29" is a near miss of "RIDGE-N29" at distance 0,
    // while an equal name is passed over.
    for (const XMLElement* e = &first; e != nullptr; e = e->NextSiblingElement()) {
      const char* group = e->Attribute(names::kAttrGroup);
      if (group == nullptr) continue;
      for (const std::string& one : PatternNames(group)) {
        size_t d = EditDistance(Lower(one), Lower(value));
        if (one == value || d > std::max<size_t>(1, value.size() / 8)) continue;
        return " ('" + one + "' at line " + std::to_string(e->GetLineNum()) + " is a near miss of it)";
      }
    }
    return "";
  }

  // Value elements that some device stores but no device keeps.
  void NeverWins(const std::set<const XMLElement*>& winners) {
    // `winners` must hold the final winners of the whole run. With only a few given devices the
    // statement in the message would not follow, so CheckChipset calls this only when it built the
    // devices from the file.
    for (const XMLElement* e : stored_) {
      if (winners.count(e) != 0) continue;
      c_.Warn("never-wins", *e,
              "this alternative never wins for any device the file names: a later alternative always replaces it");
    }
  }

  // A fault the walk of one device meets; Faults() reports each once.
  void Fault(const Outcome& out, const std::string& param, const Device& device) {
    // The key joins line, reason and parameter, so the same fault met by many devices is one entry
    // with a count. The first device to meet it is kept as the example. Call it only after Walk
    // has returned false, as `failedAt` is dereferenced.
    std::string key = std::to_string(out.failedAt->GetLineNum()) + out.failure + param;
    auto [it, fresh] = faults_.emplace(key, FaultSeen{out.failedAt, out.failure, param, 0, device.Label()});
    if (fresh) faultOrder_.push_back(key);
    ++it->second.devices;
  }

  // Each fault, with the devices it hits when the check covers many: an
  // alternative reached by one release only drops the parameter for that
  // release alone.
  void Faults(size_t devices, bool everyNamed) {
    // Goes through the keys in the order they were first met; the map would sort the line numbers
    // as text, "12" before "9". For devices named by the user the scope stays empty, since the
    // counts then say nothing about the file's other devices.
    for (const std::string& key : faultOrder_) {
      const FaultSeen& f = faults_[key];
      std::string scope;
      if (everyNamed && f.devices == devices) scope = " for every device the file names";
      if (everyNamed && f.devices < devices) {
        scope = " for " + std::to_string(f.devices) + " of the " + std::to_string(devices) +
                " devices the file names (e.g. " + f.example + ")";
      }
      c_.Error("dropped-param", *f.at,
               f.failure + ": the library drops the parameter " + Quoted(f.param) + scope +
                   ", its look-ups fall back to the system property");
    }
  }

  // Release, model and vendor names of the file, per level.
  std::set<std::string> named[3];

 private:
  // Returns false so that Walk can fail in a single return statement. Clearing the winner matters
  // because an earlier sibling may already have set one, and a dropped parameter keeps no value.
  bool Fail(const XMLElement* at, const std::string& why, Outcome& out) {
    out.failedAt = at;
    out.failure = why;
    out.winner = nullptr;
    return false;
  }

  // Checks one level of alternatives and goes down into the patterns, without regard to any
  // device. It therefore also covers branches that no walk enters.
  void Level(const XMLElement& parent, int level) {
    const char* name = kLevels[level];
    for (const XMLElement* e : c_.List(parent, name)) {
      c_.IgnoredAttributes(*e, {names::kAttrGroup});
      const XMLAttribute* group = e->FindAttribute(names::kAttrGroup);
      if (group == nullptr) continue;  // an error whenever the walk reaches it
      std::string g = group->Value();
      bool isDefault = g == names::kGroupDefault;
      // The marker is compared exactly, so "Default" is treated as a pattern from here on, and at
      // the upper two levels its text is not taken as a value.
      if (!isDefault && Lower(g) == names::kGroupDefault) {
        c_.Warn("default-marker", *e, *group,
                "'" + g + "' is a pattern, not the default marker (did you mean 'default'?)");
      }
      if (g.empty())
        c_.Warn("empty-group", *e, *group, "an empty 'group' applies only to a device whose value is empty");
      if (!isDefault) Name(g, level, *e);
      const char* text = ValueText(*e);
      // The same rule as in Walk for what holds a value; the two must change together, or the used
      // entries would describe something other than what the walk does.
      bool isValue = isDefault || level == kVendorLevel;
      UsedValue& used =
          c_.Use(*e, *group,
                 std::string(level == 0 ? names::kParam : kLevels[level - 1]) + "/" + name + "@" + names::kAttrGroup,
                 !isValue          ? "(pattern)"
                 : text != nullptr ? text
                                   : "(no text)",
                 isDefault               ? "default"
                 : level == kVendorLevel ? "value where it applies"
                                         : "");
      if (!isValue) used.role = "pattern";
      used.absent = isValue && text == nullptr;
      // Nothing below a value is visited. Elements inside it are reported once, at the first of
      // them, and their names do not enter `named`.
      if (isValue) {
        Value(*e);
        if (e->FirstChildElement() != nullptr) {
          c_.Warn("ignored-text", *e->FirstChildElement(),
                  "elements inside a value alternative are ignored: its text is the value");
        }
        continue;
      }
      Level(*e, level + 1);
    }
  }

  void Value(const XMLElement& e) {
    const char* text = ValueText(e);
    if (text == nullptr) return;  // an error whenever it applies
    std::string value = text;
    // The buffer needs a byte for the terminating zero, so 91 bytes still fit and 92 do not.
    // Source applies the same limit when it decides where a value comes from.
    if (value.size() >= kLookupBuffer) {
      c_.Warn("long-value", e,
              "the value has " + std::to_string(value.size()) + " bytes: the daemon's look-ups read at most " +
                  std::to_string(kLookupBuffer - 1) + " and fall back to the system property");
    }
    if (Trim(value) != value) {
      c_.Warn("value-blanks", e,
              "the value " + Quoted(value, true) +
                  " has white space around it: it is stored as written (a boolean look-up of \" true\" is false)");
    }
  }

  void Name(const std::string& group, int level, const XMLElement& e) {
    for (const std::string& one : PatternNames(group)) {
      // A 'Default' pattern is a slip of the marker, warned of: no device is
      // named so.
      if (Lower(one) == names::kGroupDefault) continue;
      // The element is stored only when the name is new at this level, so slips point to its first
      // use in the file. This also guarantees that any name in `named` has an entry in `firstAt_`,
      // which Slip relies on.
      if (named[level].insert(one).second) firstAt_[level][one] = &e;
    }
  }

  // Names of one level that differ only in letter case, or in one letter
  // for a digit: matching is exact, so one of them never matches the device
  // it means.
  void CaseSlips() {
    // Levels are compared separately, as a release name is not matched against models. Of several
    // spellings that are equal in lower case, the first in the set's order is kept in `byLower`
    // and the others are reported against it.
    for (int level = 0; level < 3; ++level) {
      std::map<std::string, std::string> byLower;
      for (const std::string& one : named[level]) {
        auto [it, fresh] = byLower.emplace(Lower(one), one);
        if (fresh) continue;
        Slip(level, one, it->second,
             "differ only in letter case: the library matches exactly, so one of them never matches the device it "
             "means");
      }
      for (auto a = named[level].begin(); a != named[level].end(); ++a) {
        // Starting after `a` visits a pair once and does not compare a name with itself.
        for (auto b = std::next(a); b != named[level].end(); ++b) {
          if (!LetterDigitSlip(*a, *b)) continue;
          Slip(level, *b, *a,
               "differ in one character, a letter for a digit: the library matches exactly, so if they mean one " +
                   std::string(kLevels[level]) + ", one of them never matches it");
        }
      }
    }
  }

  // The warning is placed at the first use of `one` and mentions the line of `other`. Both must be
  // names recorded at this level, otherwise the look-up in `firstAt_` yields a null element.
  void Slip(int level, const std::string& one, const std::string& other, const std::string& why) {
    c_.Warn(
        "pattern-slip", *firstAt_[level][one],
        "'" + one + "' and '" + other + "' (line " + std::to_string(firstAt_[level][other]->GetLineNum()) + ") " + why);
  }

  static std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 are where char is signed.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
  }

  Checker c_;
  // Elements that supplied a value at some point in a walk, whether or not they were the winner at
  // its end.
  std::set<const XMLElement*> stored_;
  // One distinct fault: where it is, for which parameter, how many device walks met it, and the
  // label of the first such device.
  struct FaultSeen {
    const XMLElement* at;
    std::string failure;
    std::string param;
    size_t devices;
    std::string example;
  };
  std::map<std::string, FaultSeen> faults_;
  std::vector<std::string> faultOrder_;
  // Per level, the element where a name first appears.
  std::map<std::string, const XMLElement*> firstAt_[3];
};

// Every combination of the names of the three levels, and one unnamed value
// per level; `*combinations` is their number. Beyond kMaxDevices the first
// combinations taken pair the i-th names of each level, so that every name
// is checked at least once.
std::vector<Device> NamedDevices(const ChipsetChecker& checker, size_t* combinations) {
  // Structure must have filled `named` before this. A file with 2 releases, 3 models and 4 vendors
  // gives 3 * 4 * 5 = 60 combinations; one that names nothing still gives a single device.
  std::vector<std::string> levels[3];
  for (int level = 0; level < 3; ++level) {
    levels[level].assign(checker.named[level].begin(), checker.named[level].end());
    levels[level].push_back(kOther);
  }
  *combinations = levels[0].size() * levels[1].size() * levels[2].size();
  std::set<std::array<size_t, 3>> chosen;
  std::vector<Device> devices;
  // Adds a combination unless the limit is reached or it was already taken. The second test is
  // what allows the pairing loop and the full loops below to overlap without checking a device
  // twice.
  auto add = [&](size_t p, size_t m, size_t v) {
    if (devices.size() >= kMaxDevices || !chosen.insert({p, m, v}).second) return;
    const std::string& vc = levels[2][v];
    // Undoes the join that MakeDevice makes: "OPEN_CN" is cut at the first underscore into OPEN
    // and CN. A name without one, such as the unnamed value, gets an empty country.
    size_t cut = vc.find('_');
    devices.push_back(MakeDevice(DeviceIdentity{levels[0][p], levels[1][m], vc.substr(0, cut),
                                                cut == std::string::npos ? "" : vc.substr(cut + 1)}));
  };
  // Must run before the full loops, which would otherwise use up the limit on the first releases.
  // The shorter lists repeat: with sizes 3, 5 and 2 the picks are (0,0,0), (1,1,1), (2,2,0),
  // (0,3,1) and (1,4,0).
  if (*combinations > kMaxDevices) {
    size_t most = std::max({levels[0].size(), levels[1].size(), levels[2].size()});
    for (size_t i = 0; i < most; ++i) add(i % levels[0].size(), i % levels[1].size(), i % levels[2].size());
  }
  for (size_t p = 0; p < levels[0].size(); ++p) {
    for (size_t m = 0; m < levels[1].size(); ++m) {
      for (size_t v = 0; v < levels[2].size(); ++v) add(p, m, v);
    }
  }
  return devices;
}

// Gives a finding about a parameter its place in the file. `params` must not be empty, because the
// first entry is the fallback when the name is not found.
const XMLElement* FirstElement(const std::vector<Param>& params, const std::string& name) {
  for (const Param& p : params) {
    if (p.name == name) return p.element;
  }
  return params.front().element;
}

// The beginnings of these texts are relied upon: CheckChipset takes a leading "file" to mean the
// value counts, and SourceJson cuts off the ten characters of "property: ". `*value` is also
// filled when it is empty or too long to be used, so it must be read together with the result.
std::string Source(const Outcome& out, std::string* value) {
  if (out.failedAt != nullptr)
    return "property: dropped after the error at line " + std::to_string(out.failedAt->GetLineNum());
  if (out.winner == nullptr) return "property: no alternative applies";
  *value = ValueText(*out.winner);
  if (value->empty()) return "property: the value at line " + std::to_string(out.winner->GetLineNum()) + " is empty";
  if (value->size() >= kLookupBuffer) {
    return "property: the value at line " + std::to_string(out.winner->GetLineNum()) + " is too long for a look-up";
  }
  return "file line " + std::to_string(out.winner->GetLineNum());
}

// The text the library holds for `name` from the file alone. Its look-up
// falls back to the system property, which is cleared meanwhile. Only the
// text can be compared: the library does not say which line it took.
std::string FileText(const ChipsetApi& api, const Session& session, const std::string& name) {
  // The property has to be empty during the look-up, or its value could pass for the file's. It is
  // put back afterwards, so the session's properties end as they began. A text too long for the
  // buffer should then come back as the empty default, which is what the checker expects for it.
  std::string property = session.GetProperty(name);
  if (!property.empty()) session.SetProperty(name, "");
  char held[kLookupBuffer] = {};
  api.text(name.c_str(), held, sizeof(held), "");
  if (!property.empty()) session.SetProperty(name, property);
  return held;
}

Json IdentityJson(const DeviceIdentity& id) {
  return Json::Object().Set("prism", id.prism).Set("model", id.model).Set("vendor", id.vendor).Set("country", id.country);
}

// `entry` with where a parameter's value comes from: {source: "file", line,
// value} or {source: "property", reason, value: null}.
Json SourceJson(Json entry, const Outcome& out, const std::string& source, const std::string& expected) {
  // `expected` is non-empty only when the source is the file, and only then is there sure to be a
  // winner to take the line from. A failed or unmatched outcome has none.
  if (!expected.empty()) return entry.Set("source", "file").Set("line", out.winner->GetLineNum()).Set("value", expected);
  return entry.Set("source", "property").Set("reason", source.substr(10)).Set("value", Json());
}

}  // namespace

// Works in two modes. With devices given, it reports parameter by parameter for each; with none,
// it builds the devices from the file's names and reports a tally of outcomes. Both run the
// checker's own walk next to the library's decode and compare the texts. The file must have
// parsed, as its root is dereferenced.
void CheckChipset(const CheckedFile& file, const CheckContext& context, const std::vector<DeviceIdentity>& given,
                  FileReport& report) {
  report.kind = "chipset";
  ChipsetChecker checker(file, report);
  std::vector<Param> params;
  if (!checker.Structure(*file.Doc().FirstChildElement(), params)) return;
  // Built only after Structure, which collects the names that NamedDevices combines.
  std::vector<Device> devices;
  for (const DeviceIdentity& id : given) devices.push_back(MakeDevice(id));
  bool everyNamed = devices.empty();
  size_t combinations = 0;
  if (everyNamed) devices = NamedDevices(checker, &combinations);

  // An empty cloud root leaves `target` empty, and then the file is not written, decoded or
  // removed, nor are the identity properties set: the library has already decoded it for the
  // device given.
  std::string target = context.cloudRoot.empty() ? "" : context.cloudRoot + "/" + kvril::kChipsetPropPath;
  if (!target.empty()) WriteText(target, file.Text());
  ChipsetApi api = BindChipset(context.session.Lib());
  std::set<const XMLElement*> winners;
  // Per parameter name and outcome: how many devices get it, and the first.
  struct Tally {
    size_t devices = 0;
    std::string example;
    Json json;
  };
  // Parameter name, then outcome text, then the devices that share it. Maps sort by name, so the
  // file's order is kept separately in `order`.
  std::map<std::string, std::map<std::string, Tally>> tally;
  std::vector<std::string> order;
  Json jsonDevices = Json::Array();
  size_t width = 0;
  for (const Param& p : params) width = std::max(width, p.name.size());
  for (const Device& device : devices) {
    if (!target.empty()) {
      // The identity must be in place before the decode, which selects the alternatives for it.
      // The decode is repeated per device because the look-ups below answer for the one decoded
      // last.
      context.session.SetProperty("ro.build.version.prism", device.identity.prism);
      context.session.SetProperty("ro.product.model", device.identity.model);
      context.session.SetProperty("msc.sys.vendor", device.identity.vendor);
      context.session.SetProperty("msc.sys.country", device.identity.country);
      api.decode();
    }
    std::map<std::string, Outcome> outcomes;
    std::vector<std::string> names;
    // Entries of one name are merged in file order. A later one that wins or fails replaces the
    // earlier outcome; one where nothing applies does not, so a value "1" from the first entry
    // survives a second entry that has no match.
    for (const Param& p : params) {
      Outcome out;
      if (outcomes.count(p.name) == 0) names.push_back(p.name);
      if (!checker.Walk(p.element->FirstChildElement(kLevels[0]), 0, device, out)) {
        checker.Fault(out, p.name, device);
        outcomes[p.name] = out;
      } else if (out.winner != nullptr) {
        outcomes[p.name] = out;
      } else if (outcomes.count(p.name) == 0) {
        outcomes[p.name] = out;
      }
    }
    if (order.empty()) order = names;
    Json jsonParams = Json::Array();
    if (!everyNamed) report.lines.push_back("device " + device.Label() + ":");
    for (const std::string& name : names) {
      const Outcome& out = outcomes[name];
      // Taken after the merge, so a winner that a later entry of the same name replaced does not
      // count as one.
      if (out.winner != nullptr) winners.insert(out.winner);
      std::string value;
      std::string source = Source(out, &value);
      std::string held = FileText(api, context.session, name);
      // Empty stands for any case where the value comes from the property; the library's text is
      // read with that property cleared, so it should be empty as well.
      std::string expected = source.compare(0, 4, "file") == 0 ? value : "";
      if (held != expected) {
        report.findings.push_back(Finding{Severity::kError, "library-mismatch", 0, 0,
                                          "for " + device.Label() + " the library holds " + Quoted(held, true) +
                                              " for " + Quoted(name) + ", the checker expects " +
                                              Quoted(expected, true) + ": please report this"});
      }
      if (everyNamed) {
        // The outcome's text is the key, including the value, so devices are grouped when they get
        // the same text from the same line. The first device of a group supplies the example; the
        // count in its JSON stays 0 until the outcomes are listed.
        Tally& t = tally[name][source + (expected.empty() ? "" : " " + Quoted(expected, true))];
        if (t.devices++ == 0) {
          t.example = device.Label();
          t.json = SourceJson(Json::Object(), out, source, expected)
                       .Set("devices", 0)
                       .Set("example", IdentityJson(device.identity));
        }
        continue;
      }
      // Where no pattern of a level matches, a near miss of the device's
      // name there is most likely the one meant.
      std::string miss;
      // A failed walk is left out, since its cause is the fault itself and not a name that missed.
      // The text added to `source` comes after the comparison with the library and leaves its
      // beginning unchanged.
      if (out.failedAt == nullptr && out.unmatched != nullptr) {
        miss = checker.NearMiss(*out.unmatched, device.values[out.unmatchedLevel]);
        std::string unmatched = "no <" + std::string(kLevels[out.unmatchedLevel]) + "> pattern matches " +
                                Quoted(device.values[out.unmatchedLevel]);
        if (out.winner != nullptr) source += " (the default: " + unmatched + ")";
        if (out.winner != nullptr && !miss.empty()) {
          report.findings.push_back(Finding{Severity::kWarning, "near-miss", out.unmatched->GetLineNum(),
                                            file.Column(*out.unmatched),
                                            "for " + Quoted(name) + " " + unmatched + miss + ": the default at line " +
                                                std::to_string(out.winner->GetLineNum()) + " wins"});
        }
      }
      // Dropped parameters are not warned of here, as Faults reports them as errors. A near miss
      // found above is worked into the message, which is the only finding to carry it when there
      // is no default.
      if (!given.empty() && out.failedAt == nullptr && out.winner == nullptr) {
        const XMLElement* at = FirstElement(params, name);
        report.findings.push_back(Finding{Severity::kWarning, "property-fallback", at->GetLineNum(), file.Column(*at),
                                          "no alternative of " + Quoted(name) + " applies to " + device.Label() + miss +
                                              ": its value comes from the system property"});
      }
      report.sources[name] = source;
      std::string padded = name;
      padded.resize(std::max(padded.size(), width), ' ');
      report.lines.push_back("  " + padded + "  " +
                             (expected.empty() ? source : Quoted(expected, true) + "  " + source));
      jsonParams.Push(SourceJson(Json::Object().Set("name", name), out, source, expected));
    }
    if (!everyNamed) {
      jsonDevices.Push(IdentityJson(device.identity).Set("params", jsonParams));
    }
  }
  // Removed only after the last device, because the decode for each one reads the file again.
  if (!target.empty()) std::remove(target.c_str());
  // The counts per fault are complete only now, and the scope in the message depends on them.
  checker.Faults(devices.size(), everyNamed);
  if (everyNamed) {
    checker.NeverWins(winners);
    // True only when the limit cut the list short; the wording then says that some combinations
    // were not checked.
    if (devices.size() < combinations) {
      report.lines.push_back("for " + std::to_string(devices.size()) + " of the " + std::to_string(combinations) +
                             " devices the file names (each release, model and vendor it names at least once, and "
                             "one it does not; the other combinations are not checked):");
    } else {
      report.lines.push_back("for the " + std::to_string(devices.size()) +
                             " devices the file names (every release, model and vendor it names, and one it does "
                             "not):");
    }
    Json jsonParams = Json::Array();
    for (const std::string& name : order) {
      report.lines.push_back("  " + name + ":");
      Json outcomes = Json::Array();
      // Outcomes are listed in the order of their texts, not in the order the devices met them.
      for (const auto& [source, t] : tally[name]) {
        report.lines.push_back(Format("    %4zu device(s)  ", t.devices) + source + "  (e.g. " + t.example + ")");
        Json outcome = t.json;
        outcomes.Push(outcome.Set("devices", t.devices));
      }
      jsonParams.Push(Json::Object().Set("name", name).Set("outcomes", outcomes));
    }
    report.data.Set("devices", devices.size()).Set("combinations", combinations).Set("params", jsonParams);
  } else {
    report.data.Set("devices", jsonDevices);
  }
}

// Unlike the checkers, this throws instead of reporting: a file that did not parse gives
// "path:line: reason", without the line when it is 0. A parameter is listed even if it has no
// alternatives, which Structure would skip.
std::vector<std::string> ChipsetParamNames(const CheckedFile& file) {
  if (!file.Parsed()) {
    std::string line = file.ErrorLine() > 0 ? ":" + std::to_string(file.ErrorLine()) : "";
    throw ToolError(file.Path() + line + ": " + file.ErrorText());
  }
  const tinyxml2::XMLElement* list = file.Doc().FirstChildElement()->FirstChildElement(names::kParaList);
  if (list == nullptr) {
    throw ToolError(file.Path() + ": no " + std::string(names::kParaList) + " element under the root");
  }
  std::vector<std::string> ordered;
  std::map<std::string, bool> seen;
  // Starts at the first element with the parameter's name and then takes any sibling element, the
  // way Checker::List reads a list.
  for (const tinyxml2::XMLElement* p = list->FirstChildElement(names::kParam); p != nullptr;
       p = p->NextSiblingElement()) {
    const char* name = p->Attribute(names::kAttrGroup);
    // Entries without 'group' have no name to return. A repeated name keeps the place of its first
    // appearance.
    if (name == nullptr || seen[name]) continue;
    seen[name] = true;
    ordered.push_back(name);
  }
  return ordered;
}

}  // namespace kvsim
