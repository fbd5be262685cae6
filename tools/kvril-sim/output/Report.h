// The readable report: sections, steps with the library's log lines under
// them (with --log), the measurement table and the closing summary.
#ifndef KVRIL_TOOLS_SIM_REPORT_H
#define KVRIL_TOOLS_SIM_REPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "LibraryLog.h"
#include "Transcript.h"

namespace kvsim {

// Per slot and RAT: measurements, reports passed on, level changes, as a
// replay goes.
class SummaryTally {
 public:
  void Add(const Measurement& m);

 private:
  friend class Report;
  struct Stream {
    int measured = 0, passed = 0, suppressed = 0, rawChanges = 0, shownChanges = 0;
    int lastRaw = -2, shown = -2;
  };
  Stream streams_[2][2];  // by slot and RAT
};

class Report {
 public:
  Report(std::ostream& out, const LogSource& log) : out_(out), log_(log) {}

  void Section(const std::string& title);
  // The lines of one step, then the log lines the library wrote for it.
  void Step(const std::vector<std::string>& lines);
  void Step(const std::string& line) { Step(std::vector<std::string>{line}); }
  // Lines another report wrote, as they are.
  void Verbatim(const std::string& text);
  void MeasurementHeader();
  void MeasurementRow(const Measurement& m);
  // An event of the scenario: its time, then its lines.
  void EventRow(long long timeMs, const std::vector<std::string>& lines);
  // Per slot and RAT: measurements, reports passed on, level changes.
  void Summary(const Transcript& transcript);
  void Summary(const SummaryTally& tally);

 private:
  void Log();
  std::ostream& out_;
  const LogSource& log_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_REPORT_H
