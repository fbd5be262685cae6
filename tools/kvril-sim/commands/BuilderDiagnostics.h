// What the builders (ons build, phycomcfg build) report, as compilers do:
// every error and warning of the source in one pass, and --strict.
#ifndef KVRIL_TOOLS_SIM_BUILDERDIAGNOSTICS_H
#define KVRIL_TOOLS_SIM_BUILDERDIAGNOSTICS_H

#include <string>
#include <vector>

#include "Options.h"

namespace kvsim {

// A builder's "FILE:LINE: error|warning: ..." lines, to stderr in line order.
// Any error, or with --strict any warning, fails the build (a ToolError)
// and `target` is not written.
void ReportDiagnostics(std::vector<std::string> diagnostics, const Args& args, const std::string& target);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_BUILDERDIAGNOSTICS_H
