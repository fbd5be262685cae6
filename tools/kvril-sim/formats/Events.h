// The daemon's other calls in a scenario, one a line: "TIME KIND ARGS..."
// (time in seconds, never decreasing; '#' starts a comment):
//   thresholds SLOT N...     the signal-level threshold list for the slot
//                            (groups: RAT type 3 LTE or 6 NR, count, values
//                            in dBm times -1, weakest first)
//   clear SLOT               forget the slot's smoothing history
//   exceptional SLOT         exceptional processing of the slot
//   device NAME STATE        a device-state event (HALL OPEN, USB3 in, ...)
//   ons MCCMNC               an operator-name look-up
//   band ARFCN               a band look-up of a downlink channel number
//   nitz SLOT on|off [scan]  the NITZ operator-name flag of the slot
//   cloud mcc|dplmn NAME     read the pieces of a cloud data set
//   param NAME               a chipset parameter look-up
#ifndef KVRIL_TOOLS_SIM_EVENTS_H
#define KVRIL_TOOLS_SIM_EVENTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace kvsim {

struct Event {
  long long timeMs;
  std::string kind;
  int slot;                  // thresholds, clear, exceptional, nitz; else -1
  std::vector<int> numbers;  // thresholds: the list
  uint32_t arfcn;            // band
  std::vector<std::string> words;
  std::string where;  // file:line
};

std::vector<Event> ReadEvents(const std::string& path);
// One event from its words (kind first), checked as a file line is.
Event ParseEvent(long long timeMs, const std::vector<std::string>& words, const std::string& where);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_EVENTS_H
