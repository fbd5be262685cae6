// The library's functions that the tool calls, grouped by subsystem, with
// the types of the exported headers (types only: nothing here links the
// library). Each Bind* binds its group by mangled name and throws, naming
// the symbol, when one is missing.
#ifndef KVRIL_TOOLS_SIM_API_H
#define KVRIL_TOOLS_SIM_API_H

#include <cstdint>
#include <string>
#include <vector>

#include "KvrAntCtrl.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrFrame.h"
#include "KvrOperatorName.h"
#include "KvrPhyComCfg.h"
#include "KvrSignalSmooth.h"
#include "Library.h"

namespace kvsim {

struct SmoothApi {
  decltype(&KvrInitSignalSmoothProcessor) init;
  decltype(&KvrProcessSignalSmooth) process;
  decltype(&KvrIsSignalSmoothPropEnabled) enabled;
  decltype(&KvrSetSignalStrengthThresholds) setThresholds;
  decltype(&KvrClearSignalSmoothCache) clear;
  decltype(&KvrExceptionalProc) exceptional;
};

// One smoothing cache, made by the library's own constructor in the
// caller's storage, to see the settings as a cache acts on them.
struct CacheApi {
  void (*construct)(KvSignalSmoothCache* self, int slotId, unsigned int sigRat);
  void (*destruct)(KvSignalSmoothCache* self);
  void (*updateConfig)(KvSignalSmoothCache* self);
  void (*add)(KvSignalSmoothCache* self, int value);
  std::vector<int>& (*queue)(KvSignalSmoothCache* self);
};

struct ConfigApi {
  decltype(&KvrDecodeConfigXml) decode;
  decltype(&KvrGetSignalConfigInt) signalInt;
  decltype(&KvrGetCallSelfcureConfigInt) callSelfcureInt;
  decltype(&KvrGetCallConfigCauseArray) causes;
  decltype(&KvrGetCallConfigPlmnArray) plmns;
  decltype(&KvrGetSmsRetryCauseRuleSet) smsRules;
  decltype(&KvrGetFacNotSuppAsNoNwFeaturePlmnArray) facNotSuppPlmns;
  decltype(&KvrGetForceUssdOnePopFeaturePlmnArray) forceUssdPlmns;
};

struct BandApi {
  decltype(&KvrDecodeBandInfoXml) decode;
  decltype(&KvrGetBandInfoByArfcn) byArfcn;
};

struct ChipsetApi {
  decltype(&KvrCloudPropXmlDecode) decode;
  decltype(&KvrGetParamConfig) text;
  decltype(&KvrGetParamConfigInt) integer;
  decltype(&KvrGetParamConfigBool) boolean;
};

struct OnsApi {
  decltype(&KvrLookupUECustomizedOns) lookup;
  decltype(&KvrUpdateNitzProp) updateNitz;
};

struct PhyApi {
  decltype(&KvrInitPhycomcfgTable) init;
  decltype(&GetFileData) readFile;
  decltype(&GetIgnorePhyCfgFileData) readIgnoreFile;
  decltype(&KvrGetDeviceCmdKey) cmdKey;
  decltype(&KvrGetAntLockCmds) antLockCmds;
  const uint8_t* version;
  const std::string* ignoreList;
  const uint16_t* bitmap;
};

struct FrameApi {
  decltype(&KvrIsFactoryMode) isFactory;
  decltype(&KvrIsRdMode) isRd;
  decltype(&KvrIsBetaVersion) isBeta;
  decltype(&KvrIsCommercialVersion) isCommercial;
  decltype(&KvrIsChinaProduct) isChina;
  decltype(&IfAntControlSupported) antControlSupported;
  decltype(&KvrGetCloudDataCount) cloudDataCount;
  decltype(&KvrGetMccData) mccData;
  decltype(&KvrGetDplmnData) dplmnData;
};

// The property store of the host stand-in, reached through the library's
// dependencies as the library itself reaches it.
struct PropertyApi {
  int (*get)(const char* name, char* value, const char* def);
  int (*set)(const char* name, const char* value);
};

SmoothApi BindSmooth(const Library& library);
CacheApi BindCache(const Library& library);
ConfigApi BindConfig(const Library& library);
BandApi BindBand(const Library& library);
ChipsetApi BindChipset(const Library& library);
OnsApi BindOns(const Library& library);
PhyApi BindPhy(const Library& library);
FrameApi BindFrame(const Library& library);
PropertyApi BindProperties(const Library& library);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_API_H
