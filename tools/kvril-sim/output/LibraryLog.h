// The library's log lines as the output shows them, and where a report takes
// them from, so that output needs nothing of how the library is bound.
//
// Ownership: a LogLine is a copy; a LogSource outlives the report reading it.
#ifndef KVRIL_TOOLS_SIM_LIBRARYLOG_H
#define KVRIL_TOOLS_SIM_LIBRARYLOG_H

#include <string>
#include <vector>

namespace kvsim {

struct LogLine {
  int priority;      // liblog's priority: 3 debug, 4 info, 6 error
  std::string text;  // without trailing line ends
};

// "D", "I", "E", ... for a liblog priority.
const char* PriorityLetter(int priority);

// Gives the log lines written since the last call.
class LogSource {
 public:
  virtual ~LogSource() = default;
  virtual std::vector<LogLine> TakeLog() const = 0;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_LIBRARYLOG_H
