// Queries of the library as the report shows them: each asks the library
// and returns the lines a person reads. Used by the whole-device run, its
// events and the subcommands alike.
#ifndef KVRIL_TOOLS_SIM_LOOKUPS_H
#define KVRIL_TOOLS_SIM_LOOKUPS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Api.h"
#include "Json.h"

namespace kvsim {

// The feature configuration store; `extraKeys` are further signal keys.
std::vector<std::string> FeatureStoreLines(const ConfigApi& api, const std::vector<std::string>& extraKeys);
// The smoothing window a cache holds under the current settings: the
// smoothQueueSize as the library bounds it.
int SmoothingWindow(const CacheApi& api);
// One line a parameter: its text, integer and boolean look-ups, and the
// source of the value given in `sources` ("file line N", "property: why").
std::vector<std::string> ChipsetLines(const ChipsetApi& api, const std::vector<std::string>& names,
                                      const std::map<std::string, std::string>& sources);
// One parameter for --json: its look-ups and `source`.
Json ChipsetParamJson(const ChipsetApi& api, const std::string& name, const std::string& source);
// One parameter on one line, for an event.
std::string ChipsetParamLine(const ChipsetApi& api, const std::string& name);
std::string BandLine(const BandApi& api, uint32_t arfcn);
// The names the library answers for a network code; both empty for none.
struct OnsNames {
  std::string longName;
  std::string shortName;
};
OnsNames OnsLookup(const OnsApi& api, const std::string& mccMnc);
std::string OnsLine(const OnsApi& api, const std::string& mccMnc);
Json OnsJson(const OnsApi& api, const std::string& mccMnc);
// The command file's version and ignore list, as the library holds them.
std::string PhyTableLine(const PhyApi& api);
// A device-state event: its command key and the commands to send.
std::vector<std::string> DeviceEventLines(const PhyApi& api, const std::string& device, const std::string& state);
Json DeviceEventJson(const PhyApi& api, const std::string& device, const std::string& state);
// Why the library gives no key for a device or state word it does not
// know ("'HALLL' is not a device name (did you mean 'HALL'?)"); "" for known
// words.
std::string UnknownDeviceWords(const std::string& device, const std::string& state);
// The pieces of a cloud data set ("mcc" or "dplmn").
std::vector<std::string> CloudDataLines(const FrameApi& api, const std::string& kind, const std::string& name);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_LOOKUPS_H
