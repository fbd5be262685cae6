// Drive-test logs: CSV exports of drive-test apps, and the tool's own trace
// format, read into one measurement per slot and second.
//
// A log has a header row naming its columns (comma-, tab- or
// semicolon-separated, a UTF-8 byte order mark before it skipped; the names
// are matched without regard to case). Where the separator is not a comma,
// dBm may have a decimal comma. The columns used, with the
// names looked for when --columns does not name them:
//   time  "Timestamp" or "time": seconds (up to 3 decimals), ISO 8601
//         ("2024-05-01T10:00:00.5+02:00", the zone optional) or
//         "YYYY.MM.DD_hh.mm.ss"; never decreasing, and all with a zone
//         or all without (a local time cannot be put beside a zoned one)
//   lte   "RSRP" or "lte_rsrp": LTE RSRP in dBm
//   nr    "NRxRSRP" or "nr_ssrsrp": NR SS-RSRP in dBm
//   mode  "NetworkMode" (optional): the RAT the phone was camped on
//   slot  "slot" (optional): SIM slot 0 or 1, else 0
// Decimal dBm are rounded down (-95.4 reads as -96): a modem reports the
// lower edge of the 1 dB range a measurement falls in. "-", an empty field
// and values a modem cannot report (LTE outside -140..-44 dBm, NR outside
// -156..-31 dBm) are absent. Rows of one slot within one whole second are
// reduced to one: per RAT the last value present in that second; the rows of
// the tool's own trace (header "time,slot,lte_rsrp,nr_ssrsrp") are kept
// each, as they are exact measurements.
#ifndef KVRIL_TOOLS_SIM_DRIVELOG_H
#define KVRIL_TOOLS_SIM_DRIVELOG_H

#include <map>
#include <string>
#include <vector>

#include "Trace.h"

namespace kvsim {

// The input forms, for --help.
extern const char kLogFormatHelp[];

// Column roles mapped to header names given on the command line.
using ColumnNames = std::map<std::string, std::string>;

// "time=Timestamp,lte=RSRP" as a map; a UsageError for an unknown role.
ColumnNames ParseColumns(const std::string& text);

struct DriveLog {
  std::string path;
  std::vector<Sample> samples;  // in time order
  // -1 when the times are seconds. When they are dates: the first one, in ms
  // since 1970-01-01 00:00 of the clock written (UTC where a zone is given),
  // and the samples' times count from it.
  long long clockStartMs;
  // Per RAT, the values present in rows whose network mode rules that RAT
  // out: not measurements of the RAT the phone was on, so not replayed.
  size_t modeDropped[2] = {0, 0};
};

// "3 NR values dropped by the network mode", a line per RAT with any; none
// when the mode dropped nothing.
std::vector<std::string> ModeDroppedLines(const DriveLog& log);

DriveLog ReadDriveLog(const std::string& path, const ColumnNames& columns);

// A time as a log writes it (seconds, ISO 8601 or the dotted form), in ms;
// `clock` is set when it is a date, `zoned` (if given) when it gives a zone.
long long ParseLogTime(const std::string& text, bool* clock, const std::string& where, bool* zoned = nullptr);

// A date of a log (ms since 1970) as "YYYY-MM-DD hh:mm:ss".
std::string FormatClock(long long ms);

// A time of --from or --to on the time axis of a log whose clock starts at
// `clockStartMs` (-1 for seconds): seconds as the log counts them (from the
// start for dates), "hh:mm[:ss]" (the time of day, the first one at or after
// the start, or the time since the start for seconds), or a date.
long long ParseWindowTime(const std::string& text, long long clockStartMs, const std::string& option);

// The RATs whose values a network-mode text allows: bit 0 LTE, bit 1 NR.
// LTE modes (LTE, LTE-A, LTE CA, 4G, ...) allow LTE, NR standalone (NR,
// NR SA, 5G SA) NR, non-standalone (NR NSA, EN-DC, NSA, 5G NSA) both, an
// empty text both, anything else (WCDMA, GSM, no service, ...) neither.
int RatsOfMode(const std::string& mode);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_DRIVELOG_H
