/*
 * Asks the library single questions and renders the answers as text lines or as JSON. Nothing here
 * decodes or loads a configuration, so the answers show whatever the library holds at the time of
 * the call. The text and JSON forms of a parameter, an operator name or a device event use the
 * same library calls, so they can be compared. Where the library has no answer, the text says so
 * in words and the JSON mostly carries null.
 */
#include "Lookups.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Error.h"
#include "KvrConfigKeys.h"
#include "PhyComCfgFile.h"
#include "Text.h"
#include "formats/KvrCloudXmlNames.h"

namespace kvsim {
namespace {

namespace xml = kvril::xmlnames;

using kvril::phyformat::kVersionBitmapKeys;
using kvril::phyformat::kVersionNameKeys;

constexpr size_t kPropertyBuffer = 92;
constexpr size_t kOnsOutput = 512;

const char* const kCallSelfcureKeys[] = {kvril::kKeyCallSelfcureSwitch, kvril::kKeyCallSelfcureTimer,
                                         kvril::kKeyFusionCallSwitch};

template <typename Getter>
std::string KeyValues(Getter get, const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) {
    // INT_MIN marks a key the getter left untouched. It is set anew for each key, or a missing key
    // would show the value of the one before. A value of 3 and then a missing key give "a 3, b
    // (none)".
    int value = INT_MIN;
    get(key, &value);
    text += (text.empty() ? "" : ", ") + key + " " + (value == INT_MIN ? "(none)" : std::to_string(value));
  }
  return text;
}

constexpr char kNoParamValue[] = "(no value: the daemon's default applies)";

struct ParamValue {
  std::string text;  // empty: neither the file nor a property sets it
  int number;
  bool flag;
};

// The three look-ups of a parameter; int and bool only when there is text.
ParamValue LookUpParam(const ChipsetApi& api, const std::string& name) {
  // The text is asked for first, with an empty default, and decides whether the parameter counts
  // as set; one set to an empty text therefore reads as unset. The number and flag keep 0 and
  // false in that case, and callers must not show them as values.
  char text[kPropertyBuffer] = {};
  api.text(name.c_str(), text, sizeof(text), "");
  ParamValue v{text, 0, false};
  if (v.text.empty()) return v;
  api.integer(name.c_str(), &v.number, 0);
  api.boolean(name.c_str(), &v.flag, false);
  return v;
}

}  // namespace

std::vector<std::string> FeatureStoreLines(const ConfigApi& api, const std::vector<std::string>& extraKeys) {
  // The extra keys follow the built-in ones unfiltered, so a key in both lists is shown twice.
  std::vector<std::string> signalKeys(std::begin(xml::kSignalKeys), std::end(xml::kSignalKeys));
  signalKeys.insert(signalKeys.end(), extraKeys.begin(), extraKeys.end());
  std::string rules;
  for (const auto& [cause, plmns] : api.smsRules()) {
    rules += (rules.empty() ? "" : "; ") + std::to_string(cause) + ": " + Joined(plmns);
  }
  return {
      "signal smoothing          " + KeyValues(api.signalInt, signalKeys),
      "call self-cure            " +
          KeyValues(api.callSelfcureInt, {std::begin(kCallSelfcureKeys), std::end(kCallSelfcureKeys)}),
      "  failure causes          " + Joined(api.causes()),
      "  PLMNs                   " + Joined(api.plmns()),
      "SMS retry rules           " + (rules.empty() ? "(none)" : rules),
      "FacNotSuppAsNoNwFeature   " + Joined(api.facNotSuppPlmns()),
      "forceUssdOnePopFeature    " + Joined(api.forceUssdPlmns()),
  };
}

// Measures the window instead of reading a setting: it feeds a fresh cache 4096 equal values and
// counts what is left in its queue. If the cache keeps 5, the answer is 5. The configuration is
// applied before the first value, so that it governs the whole feed.
int SmoothingWindow(const CacheApi& api) {
  // More values than any window holds; the cache keeps its window's worth.
  constexpr int kFeed = 1 << 12;
  // Raw bytes, since the object is made and ended by the library's own functions. Size and
  // alignment come from the header, which must therefore match the library that is loaded.
  alignas(KvSignalSmoothCache) unsigned char storage[sizeof(KvSignalSmoothCache)];
  auto* cache = reinterpret_cast<KvSignalSmoothCache*>(storage);
  api.construct(cache, 0, 0);
  api.updateConfig(cache);
  for (int i = 0; i < kFeed; ++i) api.add(cache, 100);
  // The queue is handed out by reference, so its size is taken before the cache is destroyed.
  int window = static_cast<int>(api.queue(cache).size());
  api.destruct(cache);
  return window;
}

// Makes a heading row and then one row per name, in the order given. The name column is as wide as
// the longest name, but at least 4, the length of its heading. A name without an entry in sources
// gets an empty source column.
std::vector<std::string> ChipsetLines(const ChipsetApi& api, const std::vector<std::string>& names,
                                      const std::map<std::string, std::string>& sources) {
  size_t width = 4;
  for (const std::string& name : names) width = std::max(width, name.size());
  std::vector<std::string> lines{"  " + Padded("name", width) + "  " + Padded("text", 24) +
                                 "  int          bool   source"};
  for (const std::string& name : names) {
    ParamValue v = LookUpParam(api, name);
    std::string line = "  " + Padded(name, width) + "  ";
    auto source = sources.find(name);
    std::string from = source == sources.end() ? "" : source->second;
    // The library falls back to the property: say so, and why.
    if (from.compare(0, 8, "property") == 0) from = "system " + from;
    lines.push_back(v.text.empty()
                        ? line + kNoParamValue + (from.empty() ? "" : "; " + from)
                        : line + Padded(Quoted(v.text, true), 24) + "  " + Padded(std::to_string(v.number), 11) + "  " +
                              Padded(v.flag ? "true" : "false", 5) + "  " + from);
  }
  return lines;
}

Json ChipsetParamJson(const ChipsetApi& api, const std::string& name, const std::string& source) {
  ParamValue v = LookUpParam(api, name);
  Json param = Json::Object().Set("name", name);
  if (v.text.empty()) {
    // All three become null together, so that an unset parameter cannot be mistaken for one that
    // is 0 or false.
    param.Set("text", Json()).Set("int", Json()).Set("bool", Json());
  } else {
    param.Set("text", v.text).Set("int", v.number).Set("bool", v.flag);
  }
  // "file line N" or "property: why".
  bool fromFile = source.compare(0, 10, "file line ") == 0;
  param.Set("source", fromFile ? "file" : "property");
  if (fromFile) param.Set("line", std::atoi(source.c_str() + 10));
  // "property: " is also 10 characters long, so what follows is the reason. A bare "property" has
  // only 8 and gets no reason.
  if (!fromFile && source.size() > 10) param.Set("reason", source.substr(10));
  return param;
}

std::string ChipsetParamLine(const ChipsetApi& api, const std::string& name) {
  ParamValue v = LookUpParam(api, name);
  std::string head = "param " + name + ": ";
  if (v.text.empty()) return head + kNoParamValue;
  return head + Quoted(v.text, true) + ", as int " + std::to_string(v.number) + ", as bool " +
         (v.flag ? "true" : "false");
}

// The number asked for comes first, then the bands: 300 with bands 1 and 3 gives "band 300: band
// 1, 3".
std::string BandLine(const BandApi& api, uint32_t arfcn) {
  std::vector<int> bands{-1};  // the library empties it first
  api.byArfcn(arfcn, bands);
  std::string text;
  for (int band : bands) text += (text.empty() ? "" : ", ") + std::to_string(band);
  return "band " + std::to_string(arfcn) + ": " + (bands.empty() ? "no band" : "band " + text);
}

// The library is not told the size of the buffers, so each name and its ending zero must fit in
// 512 bytes. They start zeroed, so an output the library leaves alone reads as an empty name.
OnsNames OnsLookup(const OnsApi& api, const std::string& mccMnc) {
  char longName[kOnsOutput] = {};
  char shortName[kOnsOutput] = {};
  api.lookup(mccMnc.c_str(), longName, shortName);
  return OnsNames{longName, shortName};
}

std::string OnsLine(const OnsApi& api, const std::string& mccMnc) {
  OnsNames names = OnsLookup(api, mccMnc);
  std::string head = "ons " + mccMnc + ": ";
  if (names.longName.empty() && names.shortName.empty()) return head + "no name";
  return head + "long " + Quoted(names.longName, true) + ", short " + Quoted(names.shortName, true);
}

Json OnsJson(const OnsApi& api, const std::string& mccMnc) {
  OnsNames names = OnsLookup(api, mccMnc);
  // One name is enough for a hit. With only a long name, shortName is an empty string; null stands
  // for a code with neither.
  bool found = !names.longName.empty() || !names.shortName.empty();
  return Json::Object()
      .Set("code", mccMnc)
      .Set("longName", found ? Json(names.longName) : Json())
      .Set("shortName", found ? Json(names.shortName) : Json());
}

// Reads the version and ignore list through the bound pointers at the time of the call, so the
// line is only meaningful once the library has loaded its command file.
std::string PhyTableLine(const PhyApi& api) {
  uint8_t version = *api.version;
  char hex[8];
  std::snprintf(hex, sizeof(hex), "0x%02X", version);
  std::string kind = version == kVersionNameKeys     ? "name keys"
                     : version == kVersionBitmapKeys ? "bitmap keys"
                                                     : "no keys";
  return std::string("command file version ") + hex + " (" + kind + "), ignore list " + Quoted(*api.ignoreList);
}

// Gives a headline and, when commands are stored under the key, one "send" line for each. The key
// is asked for before the bitmap is read, so the bitmap shown is the one that stands after the
// library has handled the event. Each call passes the event to the library again.
std::vector<std::string> DeviceEventLines(const PhyApi& api, const std::string& device, const std::string& state) {
  std::string key = api.cmdKey(device, state);
  std::string head = "device " + device + " " + state + ": ";
  std::string bitmap;
  if (*api.version == kVersionBitmapKeys) {
    // Four hex digits, the "0x" and the ending zero take 7 bytes, so a 16-bit value fits.
    char hex[8];
    std::snprintf(hex, sizeof(hex), "0x%04X", *api.bitmap);
    bitmap = std::string(" (bitmap ") + hex + " " + (*api.bitmap == 0 ? "none" : BitmapWords(*api.bitmap)) + ")";
  }
  // Without a key there is nothing to look commands up by, so the second library call is skipped.
  if (key.empty()) return {head + "no key, nothing to send" + bitmap};
  std::vector<std::string> cmds;
  api.antLockCmds(key, cmds);
  std::vector<std::string> lines{head + "key " + Quoted(key) + bitmap + ", " +
                                 (cmds.empty() ? "no commands stored" : std::to_string(cmds.size()) + " command(s)")};
  for (const std::string& cmd : cmds) lines.push_back("  send " + AsWord(cmd));
  return lines;
}

// The key and commands members are present in each result: null and an empty array when the
// library gives no key. The bitmap appears only for a file with bitmap keys, and the warning only
// when a word is unknown.
Json DeviceEventJson(const PhyApi& api, const std::string& device, const std::string& state) {
  std::string key = api.cmdKey(device, state);
  Json event = Json::Object().Set("device", device).Set("state", state);
  if (*api.version == kVersionBitmapKeys) event.Set("bitmap", static_cast<int>(*api.bitmap));
  event.Set("key", key.empty() ? Json() : Json(key));
  Json commands = Json::Array();
  std::vector<std::string> cmds;
  if (!key.empty()) api.antLockCmds(key, cmds);
  for (const std::string& cmd : cmds) commands.Push(cmd);
  event.Set("commands", commands);
  // The check only adds a warning; the words have already gone to the library as they were given.
  std::string unknown = UnknownDeviceWords(device, state);
  if (!unknown.empty()) event.Set("warning", unknown);
  return event;
}

// Returns an empty string when both words are known. Otherwise it names each unknown word, joining
// the two with ", and " when both are. The match is exact, including case.
std::string UnknownDeviceWords(const std::string& device, const std::string& state) {
  std::vector<std::string> devices(std::begin(kvril::phyformat::kDeviceNames),
                                   std::end(kvril::phyformat::kDeviceNames));
  std::vector<std::string> states(std::begin(kvril::phyformat::kStateWords), std::end(kvril::phyformat::kStateWords));
  std::string why;
  if (std::find(devices.begin(), devices.end(), device) == devices.end()) {
    why = Quoted(device, true) + " is not a device name" + NearestName(device, devices);
  }
  if (std::find(states.begin(), states.end(), state) == states.end()) {
    why += (why.empty() ? "" : ", and ") + Quoted(state, true) + " is not a state word" + NearestName(state, states);
  }
  return why;
}

std::vector<std::string> CloudDataLines(const FrameApi& api, const std::string& kind, const std::string& name) {
  // The count function takes the name first and the kind second, the reverse of this function's
  // own order.
  int count = api.cloudDataCount(name.c_str(), kind.c_str());
  std::vector<std::string> lines{"cloud " + kind + " " + name + ": " + std::to_string(count) + " piece(s)"};
  for (int index = 0; index < count; ++index) {
    // Any kind other than "mcc" is read as dplmn data, so the caller must pass one of the two.
    char* data = kind == "mcc" ? api.mccData(name.c_str(), index) : api.dplmnData(name.c_str(), index);
    std::string piece = "  " + kind + "/" + name + "/" + name + "_" + std::to_string(index) + ": ";
    // Tested before a string is built from it, as that needs a real pointer. The piece is reported
    // and the rest are still read.
    if (data == nullptr) {
      lines.push_back(piece + "not read");
      continue;
    }
    // The text is copied out before the buffer is freed. The copy ends at the first zero byte, and
    // the size shown counts up to there.
    std::string text = data;
    std::free(data);
    std::string first = text.substr(0, text.find('\n'));
    // A line of 61 bytes is cut to 57 plus three dots, 60 in all; one of exactly 60 stays whole.
    if (first.size() > 60) first = first.substr(0, 57) + "...";
    lines.push_back(piece + std::to_string(text.size()) + " bytes, first line " + Quoted(first, true));
  }
  return lines;
}

}  // namespace kvsim
