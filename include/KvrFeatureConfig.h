// Radio feature configuration: the store of settings with built-in values,
// the decoder of "cellular_cloud/brook/ril_feature_config.xml", and the band
// table with its decoder of "cellular_cloud/quarry/BandInfo.xml".
//
// Ownership: the store and the band table are process-wide and owned by the
// library; accessors return independent copies.
// Thread safety: none. The daemon must not run a decode concurrently with
// another decode or with any accessor here; accessors may run concurrently.
#ifndef KVRIL_FEATURECONFIG_H
#define KVRIL_FEATURECONFIG_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KvrExport.h"

// Store accessors. The int accessors leave *value unchanged (and log
// "No value found for %s") when the key is absent.
KVR_EXPORT void KvrGetSignalConfigInt(std::string key, int* value) noexcept;
KVR_EXPORT void KvrGetCallSelfcureConfigInt(std::string key, int* value) noexcept;
KVR_EXPORT std::vector<std::string> KvrGetCallConfigCauseArray() noexcept;
KVR_EXPORT std::vector<std::string> KvrGetCallConfigPlmnArray() noexcept;
KVR_EXPORT std::map<int, std::vector<std::string>> KvrGetSmsRetryCauseRuleSet() noexcept;
KVR_EXPORT std::vector<std::string> KvrGetFacNotSuppAsNoNwFeaturePlmnArray() noexcept;
KVR_EXPORT std::vector<std::string> KvrGetForceUssdOnePopFeaturePlmnArray() noexcept;

// Reloads the band table, merges the feature configuration file into the
// store, then lets signal smoothing pick up the new parameters.
KVR_EXPORT void KvrDecodeConfigXml() noexcept;

// One row of the band table: downlink channel numbers minDownlink to
// maxDownlink (inclusive) belong to band `band` (LTE or NR, no prefix).
struct BandInfo {
  int32_t band;
  int32_t minDownlink;
  int32_t maxDownlink;
};

// Replaces the band table from the band file when it has a band list.
KVR_EXPORT void KvrDecodeBandInfoXml() noexcept;
// Empties `bands`, then appends the band of every row whose range holds
// arfcn (compared as unsigned 32-bit values), in table order.
KVR_EXPORT void KvrGetBandInfoByArfcn(uint32_t arfcn, std::vector<int>& bands) noexcept;

#endif  // KVRIL_FEATURECONFIG_H
