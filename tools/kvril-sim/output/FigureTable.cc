#include "FigureTable.h"

#include <cmath>

#include "Text.h"
#include "Trace.h"

namespace kvsim {

const char kFigureDefinitions[] =
    "What the user would have seen, per file and pooled, for LTE and NR: the level (0 to the number\n"
    "of thresholds; Android's -128/-118/-108/-98 dBm for LTE RSRP and -110/-90/-80/-65 dBm for NR\n"
    "SS-RSRP unless --thresholds gives others) shown by four series:\n"
    "  raw         the level of each raw value\n"
    "  hysteresis  changes only when the value is more than 2 dB past a boundary\n"
    "  average     the level of the mean of the last 5 values\n"
    "  library     the level of the library's last report, updated only when a report is passed on\n"
    "against a reference level, that of the median of the 10 raw values around each measurement\n"
    "(5 before, 4 after). Each measurement counts for the time to the next, at most the log's\n"
    "median interval (so a gap is not time seen, and a log of one value every 2 s counts 2 s each).\n"
    "  changes/h   level changes per hour\n"
    "  error       mean absolute level error against the reference\n"
    "  over/h      level-seconds per hour shown above the reference (over-statement)\n"
    "  drops       sustained drops: the raw level below the level before it for 5 s or more\n"
    "  shown       share of the drops whose shown level fell below the level before them while\n"
    "              the raw level was still below it\n"
    "  lag p50/p95 median and 95th percentile (nearest rank) of the time from the drop to the fall\n"
    "              of the shown level, over the drops shown\n"
    "  passed      share of the measurements passed on (needReport; the others pass on all)";

std::string StreamName(int slot, int rat) {
  std::string name = rat == kRatLte ? "LTE" : "NR";
  return slot == 0 ? name : "slot " + std::to_string(slot) + " " + name;
}

std::string ThresholdText(const std::vector<int>& thresholds) {
  std::string text;
  for (int t : thresholds) text += std::to_string(-t) + " ";
  return text + "dBm";
}

std::string DurationText(double hours) {
  long long s = std::llround(hours * 3600);
  return Format("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

std::string FigureText(const SeriesFigures& f, const std::string& name) { return ValueText(FigureOf(f, name), name); }

std::string ValueText(double value, const std::string& name) {
  if (std::isnan(value)) return "-";
  if (name == "lag-median" || name == "lag-p95") return Format("%.0f s", value);
  if (name == "missed" || name == "passed") return Format("%.0f%%", value * 100);
  if (name == "error") return Format("%.2f", value);
  return Format("%.1f", value);
}

std::vector<std::string> FigureTable(const StreamFigures& figures) {
  std::vector<std::string> lines{"  series      changes/h  error    over/h  drops  shown  lag p50  lag p95  passed"};
  for (int s = 0; s < kSeriesCount; ++s) {
    const SeriesFigures& f = figures.series[s];
    std::string shown = f.drops == 0 ? "-" : Format("%.0f%%", f.ShownShare() * 100);
    lines.push_back(Format("  %-10s %10s %6s %9s %6ld %6s %8s %8s %7s", kSeriesNames[s],
                           FigureText(f, "changes").c_str(), FigureText(f, "error").c_str(),
                           FigureText(f, "over").c_str(), f.drops, shown.c_str(), FigureText(f, "lag-median").c_str(),
                           FigureText(f, "lag-p95").c_str(), FigureText(f, "passed").c_str()));
  }
  return lines;
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  std::string text = Format("%.6g", value);
  return text;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += Format("\\u%04x", u);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonFigures(const SeriesFigures& f) {
  return "{\"hours\": " + JsonNumber(f.Hours()) + ", \"changes_per_hour\": " + JsonNumber(f.ChangesPerHour()) +
         ", \"mean_level_error\": " + JsonNumber(f.MeanError()) +
         ", \"over_level_seconds_per_hour\": " + JsonNumber(f.OverPerHour()) +
         ", \"drops\": " + std::to_string(f.drops) + ", \"drops_shown\": " + std::to_string(f.lagsS.size()) +
         ", \"lag_median_s\": " + JsonNumber(f.LagMedian()) + ", \"lag_p95_s\": " + JsonNumber(f.LagP95()) +
         ", \"passed_share\": " + JsonNumber(f.PassedShare()) + "}";
}

std::string JsonSeries(const StreamFigures& figures) {
  std::string out = "{";
  for (int s = 0; s < kSeriesCount; ++s) {
    out += (s == 0 ? "" : ", ") + JsonString(kSeriesNames[s]) + ": " + JsonFigures(figures.series[s]);
  }
  return out + "}";
}

}  // namespace kvsim
