// What the builders (ons build, phycomcfg build) warn of, and --strict.
#ifndef KVRIL_TOOLS_SIM_BUILDERWARNINGS_H
#define KVRIL_TOOLS_SIM_BUILDERWARNINGS_H

#include <string>
#include <vector>

#include "Options.h"

namespace kvsim {

// A builder's warnings, to stderr in line order; with --strict they fail the
// build and `target` is not written.
void StopOnWarnings(std::vector<std::string> warnings, const Args& args, const std::string& target);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_BUILDERWARNINGS_H
