/*
 * Presents the figures already computed for a stream, as a text table or as JSON, together with
 * the legend that explains them. In the text form each figure goes through ValueText, which picks
 * the unit and decimals, and TableRow sets the results under a fixed header; the drop count alone
 * is printed directly. The JSON form reads the same SeriesFigures but skips that formatting, so
 * its numbers are not rounded here.
 */
#include "FigureTable.h"

#include <cmath>

#include "Text.h"
#include "Trace.h"

namespace kvsim {

// The 2 dB, 5 values, 5 s and default thresholds are plain text here. Nothing ties them to the
// code that applies them, so a change there has to be repeated in this legend.
const char kFigureDefinitions[] =
    "What the user would have seen, per log and pooled, for LTE and NR: the level (0 to the number\n"
    "of thresholds; Android's -128/-118/-108/-98 dBm for LTE RSRP and -110/-90/-80/-65 dBm for NR\n"
    "SS-RSRP unless --thresholds gives others) shown by four series:\n"
    "  raw         the level of each raw value\n"
    "  hysteresis  changes only when the value is more than 2 dB past a boundary\n"
    "  average     the level of the mean of the last 5 values\n"
    "  library     the level of the library's last report, updated only when a report is passed on\n"
    "against a reference level, that of the median of the 10 raw values around each measurement\n"
    "(5 before, 4 after). Each measurement counts for the time to the next, up to 5 s; the last one\n"
    "and one before a longer gap count the log's typical interval. A gap over 5 s ends a stretch:\n"
    "no window, level change or drop reaches across it (README: the whole definitions).\n"
    "  changes/h   level changes per hour\n"
    "  error       mean absolute level error against the reference\n"
    "  over/h      level-seconds per hour shown above the reference (over-statement)\n"
    "  under/h     level-seconds per hour shown below the reference (under-statement)\n"
    "  drops       sustained drops: the raw level below the level before it for 5 s or more\n"
    "  missed      share of the drops during which the shown level never fell below the level\n"
    "              before them\n"
    "  lag p50/p95 median and 95th percentile (nearest rank) of the time from the drop to the fall\n"
    "              of the shown level, over the drops not missed\n"
    "  passed      share of the measurements passed on (needReport; the others pass on all)";

// Slot 0 goes unmarked: "LTE" for slot 0, "slot 1 LTE" for slot 1. Any RAT other than kRatLte
// reads as NR.
std::string StreamName(int slot, int rat) {
  std::string name = rat == kRatLte ? "LTE" : "NR";
  return slot == 0 ? name : "slot " + std::to_string(slot) + " " + name;
}

// Thresholds are held as dBm times -1, so 128 and 118 give "-128 -118 dBm". The space after each
// number also parts the last one from the unit.
std::string ThresholdText(const std::vector<int>& thresholds) {
  std::string text;
  for (int t : thresholds) text += std::to_string(-t) + " ";
  return text + "dBm";
}

// Rounds to whole seconds before splitting, so a carry reaches the minutes and hours: 0.99999 h is
// 3599.964 s, rounds to 3600 and prints "1:00:00", not "0:59:60". Hours run on past 24.
std::string DurationText(double hours) {
  long long s = std::llround(hours * 3600);
  return Format("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

std::string FigureText(const SeriesFigures& f, int figure) { return ValueText(FigureOf(f, figure), figure); }

std::string ValueText(double value, int figure) {
  // NaN marks a figure that has no value, and must be caught before the formats below add a unit
  // to it.
  if (std::isnan(value)) return "-";
  if (figure == kLagMedian || figure == kLagP95) return Format("%.0f s", value);
  if (figure == kMissed || figure == kPassed) return Format("%.0f%%", value);
  if (figure == kError) return Format("%.2f", value);
  // The rates per hour end up here, as would any figure not named above: 12.34 prints as "12.3".
  return Format("%.1f", value);
}

namespace {

// The column ends match the widths in TableRow: changes/h ends at 2 + 10 + 1 + 10 = 23, error at
// 23 + 1 + 6 = 30. Change both together.
constexpr char kTableHeader[] =
    "  series      changes/h  error    over/h   under/h  drops  missed  lag p50  lag p95  passed";

// Widths are minimums, so a longer value shifts the rest of its row instead of being cut.
// "hysteresis" fills its 10 characters exactly. The strings behind c_str() are temporaries that
// live until the Format call is done.
std::string TableRow(const char* name, const SeriesFigures& f) {
  return Format("  %-10s %10s %6s %9s %9s %6ld %7s %8s %8s %7s", name, FigureText(f, kChanges).c_str(),
                FigureText(f, kError).c_str(), FigureText(f, kOver).c_str(), FigureText(f, kUnder).c_str(), f.drops,
                FigureText(f, kMissed).c_str(), FigureText(f, kLagMedian).c_str(), FigureText(f, kLagP95).c_str(),
                FigureText(f, kPassed).c_str());
}

}  // namespace

std::vector<std::string> FigureTable(const StreamFigures& figures) {
  std::vector<std::string> lines{kTableHeader};
  // The names and the series share one index, so their order must agree.
  for (int s = 0; s < kSeriesCount; ++s) lines.push_back(TableRow(kSeriesNames[s], figures.series[s]));
  return lines;
}

// The rows other than the library's come from `a` alone; from `b` only the library series is
// shown. The two streams should therefore come from the same measurements.
std::vector<std::string> ComparedTable(const StreamFigures& a, const StreamFigures& b) {
  std::vector<std::string> lines{kTableHeader};
  for (int s = 0; s < kSeriesCount; ++s) {
    if (s != kSeriesLibrary) lines.push_back(TableRow(kSeriesNames[s], a.series[s]));
  }
  lines.push_back(TableRow("library A", a.series[kSeriesLibrary]));
  lines.push_back(TableRow("library B", b.series[kSeriesLibrary]));
  return lines;
}

Json JsonFigures(const SeriesFigures& f) {
  Json out = Json::Object();
  out.Set("changes", Json::Number(f.ChangesPerHour()));
  out.Set("error", Json::Number(f.MeanError()));
  out.Set("over", Json::Number(f.OverPerHour()));
  out.Set("under", Json::Number(f.UnderPerHour()));
  // A count, so it is stored as an integer and not through Json::Number like the others.
  out.Set("drops", static_cast<long long>(f.drops));
  out.Set("missed", Json::Number(f.MissedPercent()));
  out.Set("lagMedian", Json::Number(f.LagMedian()));
  out.Set("lagP95", Json::Number(f.LagP95()));
  out.Set("passed", Json::Number(f.PassedPercent()));
  return out;
}

// Takes `into` by value and adds "hours" and "series" to what it already holds, so a caller can
// put its own fields in first and must use the returned object.
Json JsonStream(const StreamFigures& figures, Json into) {
  Json series = Json::Object();
  for (int s = 0; s < kSeriesCount; ++s) series.Set(kSeriesNames[s], JsonFigures(figures.series[s]));
  // The raw series supplies the hours for the whole stream.
  into.Set("hours", Json::Number(figures.series[kSeriesRaw].Hours()));
  return into.Set("series", series);
}

}  // namespace kvsim
