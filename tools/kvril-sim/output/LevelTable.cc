/*
 * Lays a replay out as fixed-width text, one line for each row the meter gives. LevelTable feeds
 * the measurements to a LogMeter in their order and formats the rows as they come out. The widths
 * in LevelRow have to match the column titles in LevelTableHeader.
 */
#include "LevelTable.h"

#include "LogFigures.h"
#include "Text.h"
#include "Trace.h"

namespace kvsim {
namespace {

std::string Level(int level) { return level < 0 ? "-" : std::to_string(level); }

}  // namespace

std::vector<std::string> LevelTableHeader() {
  return {"  RSRP in dBm; rep = what the library made of it; shown = level of the last report passed on;",
          "  ref = reference level; report = needReport",
          "     time slot  LTE raw   rep shown ref   NR raw   rep shown ref  report cycle"};
}

std::string LevelRow(const LogMeter::Row& row) {
  const Measurement& m = row.m;
  const PointLevels& lte = row.levels[kRatLte];
  const PointLevels& nr = row.levels[kRatNr];
  // A measurement that was not smoothed reads "raw", whatever its needReport says.
  std::string report = !m.smoothed ? "raw" : m.needReport ? "yes" : "no";
  std::string cycle = m.smoothCycle < 0 ? "-" : std::to_string(m.smoothCycle);
  return Format("%9.3f %4d %8s %5s %5s %3s %8s %5s %5s %3s  %-6s %5s", static_cast<double>(m.timeMs) / 1000, m.slot,
                FormatDbm(m.raw[kRatLte]).c_str(), FormatDbm(m.reported[kRatLte]).c_str(),
                Level(lte.shown[kSeriesLibrary]).c_str(), Level(lte.reference).c_str(), FormatDbm(m.raw[kRatNr]).c_str(),
                FormatDbm(m.reported[kRatNr]).c_str(), Level(nr.shown[kSeriesLibrary]).c_str(),
                Level(nr.reference).c_str(), report.c_str(), cycle.c_str());
}

std::vector<std::string> LevelTable(const Transcript& transcript) {
  std::vector<std::string> lines = LevelTableHeader();
  LogMeter meter = MeterOf(transcript, true);
  // Runs after each Add, so it counts on Rows() not giving a row a second time.
  auto take = [&] {
    for (const LogMeter::Row& row : meter.Rows()) lines.push_back(LevelRow(row));
  };
  for (const Measurement& m : transcript.measurements) {
    meter.Add(m);
    take();
  }
  // Rows that the meter gives only once it is told of the end are still taken by the call after
  // this.
  meter.End();
  take();
  return lines;
}

}  // namespace kvsim
