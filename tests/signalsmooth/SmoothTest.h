// Shared pieces of the signal smoothing tests.
#ifndef KVRIL_TESTS_SIGNALSMOOTH_SMOOTHTEST_H
#define KVRIL_TESTS_SIGNALSMOOTH_SMOOTHTEST_H

#include <climits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "KvrSignalSmooth.h"
#include "LogCapture.h"

namespace kvtest {

constexpr int kInv = INT_MAX;

// A log line as (priority, text), for comparing whole sequences.
using PLine = std::pair<int, std::string>;

inline std::vector<PLine> PLines(const LogCapture& log) {
  std::vector<PLine> lines;
  for (const LogLine& line : log.Lines()) lines.emplace_back(line.priority, line.text);
  return lines;
}

// One measurement of slotId through the processor; needReport and
// smoothCycle start from values the processor never writes.
inline KvrRilSignalStrength Measure(int lte, int nr, int slotId = 0) {
  KvrRilSignalStrength signal{lte, nr, false, -1};
  KvrProcessSignalSmooth(signal, slotId);
  return signal;
}

}  // namespace kvtest

inline bool operator==(const KvrRilSignalStrength& a, const KvrRilSignalStrength& b) {
  return a.lteRsrp == b.lteRsrp && a.nrSsRsrp == b.nrSsRsrp && a.needReport == b.needReport &&
         a.smoothCycle == b.smoothCycle;
}

inline std::ostream& operator<<(std::ostream& out, const KvrRilSignalStrength& s) {
  return out << "{lte " << s.lteRsrp << ", nr " << s.nrSsRsrp << ", report " << s.needReport << ", cycle "
             << s.smoothCycle << "}";
}

#endif  // KVRIL_TESTS_SIGNALSMOOTH_SMOOTHTEST_H
