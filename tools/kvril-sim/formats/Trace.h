// A signal trace: what the modem reported, measurement by measurement.
//
// CSV with the header "time,slot,lte_rsrp,nr_ssrsrp": the time in seconds
// (at most 3 decimals, never decreasing), the SIM slot (0 or 1), and the LTE
// RSRP and NR SS-RSRP in dBm (-156 to -31), an empty field where the RAT has
// no measurement. Lines starting with '#' are comments.
#ifndef KVRIL_TOOLS_SIM_TRACE_H
#define KVRIL_TOOLS_SIM_TRACE_H

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvsim {

// The library's invalid value: no measurement for the RAT.
inline constexpr int32_t kAbsent = INT_MAX;
inline constexpr int kRatLte = 0;
inline constexpr int kRatNr = 1;
inline constexpr int kSlots = 2;
inline constexpr char kTraceHeader[] = "time,slot,lte_rsrp,nr_ssrsrp";

struct Sample {
  long long timeMs;
  int slot;
  int32_t rsrp[2];  // by RAT, as the library takes it (dBm times -1), or kAbsent
};

std::vector<Sample> ReadTrace(const std::string& path);
// Seconds with up to 3 decimals, as milliseconds.
long long ParseTime(const std::string& text, const std::string& where);
// The same without a message: false when `text` is not such a time.
bool ReadSeconds(std::string_view text, long long* ms);
// "12.5" for 12500 ms.
std::string FormatTime(long long timeMs);
// The library's value as dBm ("-95"), or "-" when absent.
std::string FormatDbm(int32_t value);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_TRACE_H
