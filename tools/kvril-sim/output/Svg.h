// The plot of a replay as SVG: one panel per slot and RAT with a
// measurement, raw RSRP against what the library passed on over time, the
// level thresholds labelled with their dBm, suppressed reports, and the
// events named in a strip above the data; optionally a panel of the levels
// (raw, reference, shown) under each.
#ifndef KVRIL_TOOLS_SIM_SVG_H
#define KVRIL_TOOLS_SIM_SVG_H

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "Transcript.h"

namespace kvsim {

struct PlotOptions {
  long long fromMs = LLONG_MIN;  // the time window shown
  long long toMs = LLONG_MAX;
  std::optional<long long> clockStartMs;  // the date of time 0; none: ticks count seconds
  bool levels = false;                // add the levels panels
  std::vector<std::string> headline;  // lines under the title
};

std::string PlotSvg(const Transcript& transcript, const std::string& title, const PlotOptions& options = {});

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_SVG_H
