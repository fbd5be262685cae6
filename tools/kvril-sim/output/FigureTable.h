// The figures of what the user would have seen, as text tables and JSON.
#ifndef KVRIL_TOOLS_SIM_FIGURETABLE_H
#define KVRIL_TOOLS_SIM_FIGURETABLE_H

#include <string>
#include <vector>

#include "Json.h"
#include "LogFigures.h"
#include "Metrics.h"

namespace kvsim {

// The definitions, for --help.
extern const char kFigureDefinitions[];

// "LTE" or "slot 1 NR".
std::string StreamName(int slot, int rat);
// "-128 -118 -108 -98 dBm"
std::string ThresholdText(const std::vector<int>& thresholds);

// "2:05:09" for a duration in hours.
std::string DurationText(double hours);
// A table of the four series: a header line, then one line each.
std::vector<std::string> FigureTable(const StreamFigures& figures);
// The same, with the library's row under a second setting below the first's
// ("library A", "library B"); the other series do not depend on it.
std::vector<std::string> ComparedTable(const StreamFigures& a, const StreamFigures& b);
// One figure as text ("-" for none): changes 12.3, lag 4 s, share 87%.
std::string FigureText(const SeriesFigures& f, int figure);
std::string ValueText(double value, int figure);

// The figures of one series: {"changes": ..., "error": ..., "over": ...,
// "under": ..., "drops": n, "missed": percent, "lagMedian": s, "lagP95": s,
// "passed": percent}, null for a figure with nothing to measure.
Json JsonFigures(const SeriesFigures& f);
// `into` with "hours": h, "series": {"raw": {...}, "hysteresis": ..., ...}
// added.
Json JsonStream(const StreamFigures& figures, Json into = Json::Object());

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_FIGURETABLE_H
