// Feeds arbitrary bytes as the downloaded feature configuration file, then
// reads the store back through every accessor. A smoothing slot exists, so
// the settings that a decode loads reach its caches too.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "KvrFeatureConfig.h"
#include "KvrSignalSmooth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    setenv("KVRIL_CUST_ROOT", kvfuzz::Root().c_str(), 1);
    kvfuzz::MakeDirs("cellular_cloud/brook");
    KvrInitSignalSmoothProcessor(0);
    return true;
  }();
  (void)ready;
  kvfuzz::WriteFile("cellular_cloud/brook/ril_feature_config.xml", data, size);
  KvrDecodeConfigXml();
  int value = 0;
  KvrGetSignalConfigInt("smoothQueueSize", &value);
  KvrGetCallSelfcureConfigInt("timer", &value);
  (void)KvrGetCallConfigCauseArray();
  (void)KvrGetCallConfigPlmnArray();
  (void)KvrGetSmsRetryCauseRuleSet();
  (void)KvrGetFacNotSuppAsNoNwFeaturePlmnArray();
  (void)KvrGetForceUssdOnePopFeaturePlmnArray();
  (void)KvrIsSignalSmoothPropEnabled();
  return 0;
}
