// Feature configuration store: process-wide containers of the radio feature
// settings, created with their built-in contents at load.
#include <map>
#include <string>
#include <vector>

#include "KvrConfigKeys.h"
#include "KvrFeatureConfig.h"
#include "frame/KvrLog.h"

using namespace kvril;

namespace {

using IntMap = std::map<std::string, int>;
using StringList = std::vector<std::string>;
using RuleSet = std::map<int, StringList>;

IntMap g_signalConfigMap = {
    {kKeySignalSmoothSwitch, 1},    {kKeySlowSmoothCycle, 6},       {kKeyFastSmoothCycle, 3},
    {kKeySmoothQueueSize, 8},       {kKeyQuickAscendCriteria, 3},   {kKeyQuickDescendCriteria, -5},
    {kKeyQuickDescendMaxNum, 6},    {kKeyGoodSignalThresh, 105},    {kKeyPoorSignalThresh, 120},
    {kKeyDescendReportCriteria, -5}, {kKeyAscendReportCriteria, 0},
};
IntMap g_callSelfcureConfigMap = {{kKeyCallSelfcureSwitch, 1}, {kKeyCallSelfcureTimer, 3}, {kKeyFusionCallSwitch, 0}};
StringList g_callConfigCauseArray = {"503", "3001"};
StringList g_callConfigPlmnArray = {"46000", "46001", "46002", "46006", "46007", "46008", "46009"};
RuleSet g_smsRetryCauseRuleSet = {{8, {"732101", "74002"}}, {28, {"334050"}}};
IntMap g_smsRetryConfigMap = {{kKeySmsRetrySwitch, 1}};
StringList g_facNotSuppAsNoNwFeaturePlmnArray = {"7042"};
IntMap g_facNotSuppAsNoNwFeatureConfigMap = {{kKeyFacNotSuppAsNoNwFeatureSwitch, 1}};
StringList g_forceUssdOnePopFeaturePlmnArray = {"21403"};
IntMap g_forceUssdOnePopFeatureConfigMap = {{kKeyForceUssdOnePopFeatureSwitch, 1}};

// Stores the value under key into *value; an absent key leaves it unchanged.
void GetConfigInt(const IntMap& map, const std::string& key, int* value) {
  auto it = map.find(key);
  if (it == map.end()) {
    KVR_LOGD("No value found for %s", key.c_str());
    return;
  }
  *value = it->second;
}

}  // namespace

void KvrGetSignalConfigInt(std::string key, int* value) noexcept { GetConfigInt(g_signalConfigMap, key, value); }

void KvrGetCallSelfcureConfigInt(std::string key, int* value) noexcept {
  GetConfigInt(g_callSelfcureConfigMap, key, value);
}

std::vector<std::string> KvrGetCallConfigCauseArray() noexcept { return g_callConfigCauseArray; }

std::vector<std::string> KvrGetCallConfigPlmnArray() noexcept { return g_callConfigPlmnArray; }

std::map<int, std::vector<std::string>> KvrGetSmsRetryCauseRuleSet() noexcept { return g_smsRetryCauseRuleSet; }

std::vector<std::string> KvrGetFacNotSuppAsNoNwFeaturePlmnArray() noexcept {
  return g_facNotSuppAsNoNwFeaturePlmnArray;
}

std::vector<std::string> KvrGetForceUssdOnePopFeaturePlmnArray() noexcept {
  return g_forceUssdOnePopFeaturePlmnArray;
}
