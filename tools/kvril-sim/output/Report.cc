/*
 * Writes the readable report to a stream and weaves the library's log lines into it. Most output
 * goes through Step, which prints its lines and then fetches the log written meanwhile, so each
 * log line stands under the step that caused it. SummaryTally gathers counts per slot and RAT as
 * measurements are added, and Summary prints them.
 */
#include "Report.h"

#include <cstdio>

#include "Text.h"
#include "Trace.h"

namespace kvsim {
namespace {

std::string Level(int level) { return level < 0 ? "-" : std::to_string(level); }

}  // namespace

void Report::Log() {
  for (const LogLine& line : log_.TakeLog())
    out_ << "        > " << PriorityLetter(line.priority) << " " << line.text << "\n";
}

void Report::Section(const std::string& title) {
  // Lines still waiting belong to what came before, so they go out ahead of the new title;
  // Verbatim does the same.
  Log();
  out_ << "\n== " << title << "\n";
}

void Report::Step(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out_ << line << "\n";
  Log();
}

void Report::Verbatim(const std::string& text) {
  Log();
  out_ << text;
}

void Report::MeasurementHeader() {
  Step(
      std::vector<std::string>{"  RSRP in dBm; lv = signal level under the thresholds handed over; report = needReport",
                               "   time slot    LTE raw  rep lv     NR raw  rep lv   report cycle"});
}

void Report::MeasurementRow(const Measurement& m) {
  std::string report = !m.smoothed ? "raw" : m.needReport ? "yes" : "no";
  std::string cycle = m.smoothCycle < 0 ? "-" : std::to_string(m.smoothCycle);
  Step(Format("%7s %4d %10s %4s %2s %10s %4s %2s   %-6s %5s", FormatTime(m.timeMs).c_str(), m.slot,
              FormatDbm(m.raw[kRatLte]).c_str(), FormatDbm(m.reported[kRatLte]).c_str(),
              Level(m.level[kRatLte]).c_str(), FormatDbm(m.raw[kRatNr]).c_str(), FormatDbm(m.reported[kRatNr]).c_str(),
              Level(m.level[kRatNr]).c_str(), report.c_str(), cycle.c_str()));
}

void Report::EventRow(long long timeMs, const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only the first line carries the time; an empty string padded to the same width keeps the
    // others aligned under it.
    out.push_back(Format("%7s    * ", i == 0 ? FormatTime(timeMs).c_str() : "") + lines[i]);
  }
  Step(out);
}

void SummaryTally::Add(const Measurement& m) {
  for (int rat : {kRatLte, kRatNr}) {
    // A RAT without a raw value counts nothing and leaves the last levels as they were.
    if (m.raw[rat] == kAbsent) continue;
    Stream& s = streams_[m.slot][rat];
    ++s.measured;
    bool passedOn = !m.smoothed || m.needReport;
    passedOn ? ++s.passed : ++s.suppressed;
    // A missing level breaks the comparison: raw levels 2, none, 3 count no change.
    if (m.rawLevel[rat] >= 0 && s.lastRaw >= 0 && m.rawLevel[rat] != s.lastRaw) ++s.rawChanges;
    s.lastRaw = m.rawLevel[rat];
    // Here a missing level is passed over and the old one stays: shown levels 2, none, 3 count one
    // change.
    if (passedOn && m.level[rat] >= 0) {
      if (s.shown >= 0 && m.level[rat] != s.shown) ++s.shownChanges;
      s.shown = m.level[rat];
    }
  }
}

void Report::Summary(const Transcript& transcript) {
  SummaryTally tally;
  for (const Measurement& m : transcript.measurements) tally.Add(m);
  Summary(tally);
}

void Report::Summary(const SummaryTally& tally) {
  Section("Summary");
  const char* ratNames[] = {"LTE", "NR"};
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      const SummaryTally::Stream& s = tally.streams_[slot][rat];
      if (s.measured == 0) continue;
      Step(Format("slot %d %-3s  %4d measurements, %4d passed on, %4d suppressed; level changes: raw %d, shown %d",
                  slot, ratNames[rat], s.measured, s.passed, s.suppressed, s.rawChanges, s.shownChanges));
    }
  }
}

}  // namespace kvsim
