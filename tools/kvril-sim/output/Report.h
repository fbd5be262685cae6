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

class Report {
 public:
  Report(std::ostream& out, const LogSource& log) : out_(out), log_(log) {}

  void Section(const std::string& title);
  // The lines of one step, then the log lines the library wrote for it.
  void Step(const std::vector<std::string>& lines);
  void Step(const std::string& line) { Step(std::vector<std::string>{line}); }
  void MeasurementHeader();
  void MeasurementRow(const Measurement& m);
  // An event of the scenario: its time, then its lines.
  void EventRow(long long timeMs, const std::vector<std::string>& lines);
  // Per slot and RAT: measurements, reports passed on, level changes.
  void Summary(const Transcript& transcript);

 private:
  void Log();
  std::ostream& out_;
  const LogSource& log_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_REPORT_H
