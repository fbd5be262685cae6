// Feature configuration store: process-wide containers of the radio feature
// settings, created with their built-in contents at load, and the decoder
// that merges "cellular_cloud/brook/ril_feature_config.xml" into them.
#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KvrConfigKeys.h"
#include "KvrFeatureConfig.h"
#include "KvrSignalSmooth.h"
#include "featureconfig/SignalConfig.h"
#include "base/AllocationGuard.h"
#include "formats/AtoiText.h"
#include "base/KvrCloudFile.h"
#include "formats/KvrCloudPaths.h"
#include "base/KvrCloudXml.h"
#include "formats/KvrCloudXmlNames.h"
#include "base/KvrLog.h"
#include "base/RegularFile.h"

using namespace kvril;
using namespace kvril::xmlnames;

namespace {

// Transparent, so that keys from the file are looked up without a copy.
using IntMap = std::map<std::string, int, std::less<>>;
using StringList = std::vector<std::string>;
using RuleSet = std::map<int, StringList>;

// Made at load and never destroyed, so that a daemon thread still inside the
// library while another thread calls exit() finds them intact.
IntMap& g_signalConfigMap = *new IntMap{
    {kKeySignalSmoothSwitch, 1},     {kKeySlowSmoothCycle, 6},      {kKeyFastSmoothCycle, 3},
    {kKeySmoothQueueSize, 8},        {kKeyQuickAscendCriteria, 3},  {kKeyQuickDescendCriteria, -5},
    {kKeyQuickDescendMaxNum, 6},     {kKeyGoodSignalThresh, 105},   {kKeyPoorSignalThresh, 120},
    {kKeyDescendReportCriteria, -5}, {kKeyAscendReportCriteria, 0},
};
IntMap& g_callSelfcureConfigMap =
    *new IntMap{{kKeyCallSelfcureSwitch, 1}, {kKeyCallSelfcureTimer, 3}, {kKeyFusionCallSwitch, 0}};
StringList& g_callConfigCauseArray = *new StringList{"503", "3001"};
StringList& g_callConfigPlmnArray = *new StringList{"46000", "46001", "46002", "46006", "46007", "46008", "46009"};
RuleSet& g_smsRetryCauseRuleSet = *new RuleSet{{8, {"732101", "74002"}}, {28, {"334050"}}};
IntMap& g_smsRetryConfigMap = *new IntMap{{kKeySmsRetrySwitch, 1}};
StringList& g_facNotSuppAsNoNwFeaturePlmnArray = *new StringList{"7042"};
IntMap& g_facNotSuppAsNoNwFeatureConfigMap = *new IntMap{{kKeyFacNotSuppAsNoNwFeatureSwitch, 1}};
StringList& g_forceUssdOnePopFeaturePlmnArray = *new StringList{"21403"};
IntMap& g_forceUssdOnePopFeatureConfigMap = *new IntMap{{kKeyForceUssdOnePopFeatureSwitch, 1}};

// Stores the value under key into *value; an absent key leaves it unchanged.
// Looks the key up as it is, so it never allocates.
void GetConfigInt(const IntMap& map, std::string_view key, int* value) {
  auto it = map.find(key);
  if (it == map.end()) {
    KVR_LOGD("No value found for %.*s", static_cast<int>(key.size()), key.data());
    return;
  }
  *value = it->second;
}

// The result of an accessor when its copy cannot be made: an empty one.
template <typename Container>
Container CopyOf(const char* function, const Container& stored) {
  return kvril::GuardAllocation(function, Container(), [&stored] { return stored; });
}

// Decoding of the feature file. Attributes carry every value; a section is
// the first child of the root with its name.

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;

using kvril::kFeatureConfigPath;
constexpr char kNoAttributeText[] = "QueryStringAttribute failed";
// A PLMN of the "FacNotSuppAsNoNwFeature" list begins with its three MCC digits.
constexpr size_t kMccLen = 3;
// Room for the decimal text of any int.
constexpr size_t kIntTextSize = 12;

// Inserts key with value, or overwrites the value it has.
void SetInt(IntMap& map, std::string_view key, int value) {
  auto it = map.find(key);
  if (it == map.end()) {
    map.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
}

// Sets key in map from the element's attribute of the same name.
void SetIntFromAttribute(IntMap& map, const XMLElement& element, const char* key) {
  const XMLAttribute* attr = element.FindAttribute(key);
  if (attr == nullptr) {
    KVR_LOGD("%s", kNoAttributeText);
    return;
  }
  SetInt(map, key, kvril::AtoiText(attr->Value()));
}

// Appends the PLMN as the feature compares it: the MCC and the MNC each as a
// decimal number without leading zeros, so "74002" becomes "7402". A text
// too short to hold an MCC is skipped.
void AppendNormalisedPlmn(StringList& list, const char* text) {
  if (strnlen(text, kMccLen) < kMccLen) {
    KVR_LOGD("skip plmn %s, shorter than %zu characters", text, kMccLen);
    return;
  }
  char mccText[kMccLen + 1] = {};
  std::memcpy(mccText, text, kMccLen);
  int mcc = kvril::AtoiText(mccText);
  int mnc = kvril::AtoiText(text + kMccLen);
  KVR_LOGD("add mcc %d mnc %d", mcc, mnc);
  char plmn[2 * kIntTextSize];
  char* end = std::to_chars(plmn, plmn + kIntTextSize, mcc).ptr;
  end = std::to_chars(end, end + kIntTextSize, mnc).ptr;
  list.emplace_back(plmn, end);
}

void AppendText(StringList& list, const char* text) { list.emplace_back(text); }

// When `section` has a child `listName`, empties `list` and refills it with
// attribute `attr` of every item, through `append`. Items without the
// attribute are skipped.
void ReplaceList(StringList& list, const XMLElement& section, const char* listName, const char* attr,
                 void (*append)(StringList&, const char*) = AppendText) {
  const XMLElement* parent = section.FirstChildElement(listName);
  if (parent == nullptr) return;
  list.clear();
  for (const XMLElement& item : kvril::ElementList(parent, kItem)) {
    const XMLAttribute* value = item.FindAttribute(attr);
    if (value != nullptr) append(list, value->Value());
  }
}

void DecodeCallConfig(const XMLElement* config) {
  if (config == nullptr) {
    KVR_LOGD("No Call config exist.");
    return;
  }
  SetIntFromAttribute(g_callSelfcureConfigMap, *config, kKeyCallSelfcureSwitch);
  SetIntFromAttribute(g_callSelfcureConfigMap, *config, kKeyCallSelfcureTimer);
  ReplaceList(g_callConfigCauseArray, *config, kListFailcause, kKeyCause);
  ReplaceList(g_callConfigPlmnArray, *config, kListPlmn, kKeyPlmn);
}

// Each item sets the key named by its first attribute, in file order.
void DecodeSignalSmooth(const XMLElement* signalSmooth) {
  if (signalSmooth == nullptr) return;
  SetIntFromAttribute(g_signalConfigMap, *signalSmooth, kKeySignalSmoothSwitch);
  for (const XMLElement& item : kvril::ElementList(signalSmooth, kItem)) {
    const XMLAttribute* first = item.FirstAttribute();
    if (first != nullptr) SetInt(g_signalConfigMap, first->Name(), kvril::AtoiText(first->Value()));
  }
}

// One rule per cause code: its PLMNs, when it has a code other than -1 and
// at least one PLMN. The first rule of a code wins.
void DecodeSmsRetry(const XMLElement* smsRetry) {
  if (smsRetry == nullptr) {
    KVR_LOGD("No sms retry config exist.");
    return;
  }
  SetIntFromAttribute(g_smsRetryConfigMap, *smsRetry, kKeySmsRetrySwitch);
  g_smsRetryCauseRuleSet.clear();
  StringList plmns;  // reused, so that each rule takes one exact allocation
  for (const XMLElement& failcause : kvril::ElementList(smsRetry, kListFailcause)) {
    int code = -1;
    const XMLAttribute* codeAttr = failcause.FindAttribute(kKeyCode);
    if (codeAttr != nullptr) {
      code = kvril::AtoiText(codeAttr->Value());
    } else {
      KVR_LOGD("%s", kNoAttributeText);
    }
    plmns.clear();
    for (const XMLElement& item : kvril::ElementList(failcause.FirstChildElement(kListPlmn), kItem)) {
      const XMLAttribute* plmn = item.FindAttribute(kKeyPlmn);
      if (plmn != nullptr) {
        plmns.emplace_back(plmn->Value());
      } else {
        KVR_LOGD("%s", kNoAttributeText);
      }
    }
    if (code != -1 && !plmns.empty()) g_smsRetryCauseRuleSet.try_emplace(code, plmns.begin(), plmns.end());
  }
}

void DecodeFusionCall(const XMLElement* fusionCall) {
  if (fusionCall == nullptr) {
    KVR_LOGD("No FusionCall config exist.");
    return;
  }
  SetIntFromAttribute(g_callSelfcureConfigMap, *fusionCall, kKeyFusionCallSwitch);
}

void DecodeFacNotSupp(const XMLElement* feature) {
  if (feature == nullptr) {
    KVR_LOGD("No FacNotSuppAsNoNwFeature config exist.");
    return;
  }
  SetIntFromAttribute(g_facNotSuppAsNoNwFeatureConfigMap, *feature, kKeyFacNotSuppAsNoNwFeatureSwitch);
  ReplaceList(g_facNotSuppAsNoNwFeaturePlmnArray, *feature, kListPlmn, kKeyPlmn, AppendNormalisedPlmn);
}

void DecodeForceUssdOnePop(const XMLElement* feature) {
  if (feature == nullptr) {
    KVR_LOGD("No forceUssdOnePopFeature config exist.");
    return;
  }
  SetIntFromAttribute(g_forceUssdOnePopFeatureConfigMap, *feature, kKeyForceUssdOnePopFeatureSwitch);
  ReplaceList(g_forceUssdOnePopFeaturePlmnArray, *feature, kListPlmn, kKeyPlmn);
}

// A copy of every container that a decode may change, put back with
// non-throwing swaps unless the decode commits: a decode that runs out of
// memory half-way leaves the store as it found it.
class StoreRollback {
 public:
  StoreRollback() = default;
  StoreRollback(const StoreRollback&) = delete;
  StoreRollback& operator=(const StoreRollback&) = delete;
  ~StoreRollback() {
    if (mCommitted) return;
    g_signalConfigMap.swap(mSignal);
    g_callSelfcureConfigMap.swap(mCallSelfcure);
    g_callConfigCauseArray.swap(mCallCauses);
    g_callConfigPlmnArray.swap(mCallPlmns);
    g_smsRetryCauseRuleSet.swap(mSmsRules);
    g_smsRetryConfigMap.swap(mSmsRetry);
    g_facNotSuppAsNoNwFeaturePlmnArray.swap(mFacNotSuppPlmns);
    g_facNotSuppAsNoNwFeatureConfigMap.swap(mFacNotSupp);
    g_forceUssdOnePopFeaturePlmnArray.swap(mForceUssdPlmns);
    g_forceUssdOnePopFeatureConfigMap.swap(mForceUssd);
  }
  void Commit() { mCommitted = true; }

 private:
  IntMap mSignal = g_signalConfigMap;
  IntMap mCallSelfcure = g_callSelfcureConfigMap;
  StringList mCallCauses = g_callConfigCauseArray;
  StringList mCallPlmns = g_callConfigPlmnArray;
  RuleSet mSmsRules = g_smsRetryCauseRuleSet;
  IntMap mSmsRetry = g_smsRetryConfigMap;
  StringList mFacNotSuppPlmns = g_facNotSuppAsNoNwFeaturePlmnArray;
  IntMap mFacNotSupp = g_facNotSuppAsNoNwFeatureConfigMap;
  StringList mForceUssdPlmns = g_forceUssdOnePopFeaturePlmnArray;
  IntMap mForceUssd = g_forceUssdOnePopFeatureConfigMap;
  bool mCommitted = false;
};

// Merges the file at path into the store; false when it has no root
// element or memory runs out, in which case the store is untouched.
bool DecodeFeatureFile(const char* path) {
  try {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!kvril::LoadCloudXml("KvrDecodeConfigXml", path, doc)) {
      KVR_LOGE("%s, %s\n", "KvrDecodeConfigXml", "docXml.LoadFile failed");
    }
    const XMLElement* root = doc.FirstChildElement();
    if (root == nullptr) {
      KVR_LOGE("%s, %s\n", "KvrDecodeConfigXml", "configInfo is NULL");
      return false;
    }
    StoreRollback rollback;
    DecodeCallConfig(root->FirstChildElement(kSectionConfig));
    DecodeSignalSmooth(root->FirstChildElement(kSectionSignalSmooth));
    DecodeSmsRetry(root->FirstChildElement(kSectionSmsRetry));
    DecodeFusionCall(root->FirstChildElement(kSectionFusionCall));
    DecodeFacNotSupp(root->FirstChildElement(kSectionFacNotSupp));
    DecodeForceUssdOnePop(root->FirstChildElement(kSectionForceUssd));
    rollback.Commit();
    return true;
  } catch (const std::bad_alloc&) {
    kvril::LogOutOfMemory("KvrDecodeConfigXml", path);
    return false;
  }
}

}  // namespace

void KvrGetSignalConfigInt(std::string key, int* value) noexcept { GetConfigInt(g_signalConfigMap, key, value); }

void KvrGetCallSelfcureConfigInt(std::string key, int* value) noexcept {
  GetConfigInt(g_callSelfcureConfigMap, key, value);
}

void kvril::GetSignalConfigInt(std::string_view key, int* value) { GetConfigInt(g_signalConfigMap, key, value); }

std::vector<std::string> KvrGetCallConfigCauseArray() noexcept {
  return CopyOf("KvrGetCallConfigCauseArray", g_callConfigCauseArray);
}

std::vector<std::string> KvrGetCallConfigPlmnArray() noexcept {
  return CopyOf("KvrGetCallConfigPlmnArray", g_callConfigPlmnArray);
}

std::map<int, std::vector<std::string>> KvrGetSmsRetryCauseRuleSet() noexcept {
  return CopyOf("KvrGetSmsRetryCauseRuleSet", g_smsRetryCauseRuleSet);
}

std::vector<std::string> KvrGetFacNotSuppAsNoNwFeaturePlmnArray() noexcept {
  return CopyOf("KvrGetFacNotSuppAsNoNwFeaturePlmnArray", g_facNotSuppAsNoNwFeaturePlmnArray);
}

std::vector<std::string> KvrGetForceUssdOnePopFeaturePlmnArray() noexcept {
  return CopyOf("KvrGetForceUssdOnePopFeaturePlmnArray", g_forceUssdOnePopFeaturePlmnArray);
}

void KvrDecodeConfigXml() noexcept {
  KVR_LOGD("enter KvrDecodeConfigXml");
  KvrDecodeBandInfoXml();
  kvril::CotaFile file = kvril::LocateCfgFile("KvrDecodeConfigXml", kvril::kCloudCfgType, kFeatureConfigPath);
  if (!file) return;
  KVR_LOGD("xmlFilePath is: %s", file.Path());
  if (!DecodeFeatureFile(file.Path())) return;
  OnSignalSmoothConfigLoaded();
}
