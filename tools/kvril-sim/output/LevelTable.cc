#include "LevelTable.h"

#include "LogFigures.h"
#include "Text.h"
#include "Trace.h"

namespace kvsim {
namespace {

std::string Level(int level) { return level < 0 ? "-" : std::to_string(level); }

}  // namespace

std::vector<std::string> LevelTable(const Transcript& transcript) {
  // The levels of each slot's streams, in the order of the measurements.
  std::vector<PointLevels> levels[kSlots][2];
  size_t next[kSlots] = {0, 0};
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      levels[slot][rat] = LevelsOf(StreamOf(transcript, slot, rat), LevelThresholds(transcript, slot, rat));
    }
  }
  std::vector<std::string> lines{
      "  RSRP in dBm; rep = what the library made of it; shown = level of the last report passed on;",
      "  ref = reference level; report = needReport",
      "     time slot  LTE raw   rep shown ref   NR raw   rep shown ref  report cycle"};
  for (const Measurement& m : transcript.measurements) {
    size_t i = next[m.slot]++;
    const PointLevels& lte = levels[m.slot][kRatLte][i];
    const PointLevels& nr = levels[m.slot][kRatNr][i];
    std::string report = !m.smoothed ? "raw" : m.needReport ? "yes" : "no";
    std::string cycle = m.smoothCycle < 0 ? "-" : std::to_string(m.smoothCycle);
    lines.push_back(Format("%9.3f %4d %8s %5s %5s %3s %8s %5s %5s %3s  %-6s %5s", static_cast<double>(m.timeMs) / 1000, m.slot,
                           FormatDbm(m.raw[kRatLte]).c_str(), FormatDbm(m.reported[kRatLte]).c_str(),
                           Level(lte.shown[kSeriesLibrary]).c_str(), Level(lte.reference).c_str(),
                           FormatDbm(m.raw[kRatNr]).c_str(), FormatDbm(m.reported[kRatNr]).c_str(),
                           Level(nr.shown[kSeriesLibrary]).c_str(), Level(nr.reference).c_str(), report.c_str(),
                           cycle.c_str()));
  }
  return lines;
}

}  // namespace kvsim
