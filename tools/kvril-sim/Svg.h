// The plot of a replay as SVG: one panel per slot and RAT with a
// measurement, raw RSRP against what the library passed on over time, the
// level thresholds, suppressed reports and the events marked.
#ifndef KVRIL_TOOLS_SIM_SVG_H
#define KVRIL_TOOLS_SIM_SVG_H

#include <string>

#include "Replay.h"

namespace kvsim {

std::string PlotSvg(const Replay& replay, const std::string& title);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_SVG_H
