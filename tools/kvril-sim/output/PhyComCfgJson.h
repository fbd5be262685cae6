// The "phycomcfg dump" JSON document of a physical command file (README,
// "JSON output").
#ifndef KVRIL_TOOLS_SIM_PHYCOMCFGJSON_H
#define KVRIL_TOOLS_SIM_PHYCOMCFGJSON_H

#include <string>

#include "Json.h"
#include "PhyComCfgFile.h"

namespace kvsim {

Json PhyJson(const PhyComCfg& config, const std::string& path);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_PHYCOMCFGJSON_H
