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
//   mode  "NetworkMode" (optional): the RAT the phone was camped on. A row
//         keeps each RAT whose column holds a value a modem can report,
//         unless its mode names a RAT that is neither LTE nor NR (WCDMA,
//         HSPA+, GSM, ...) or no service: then neither column holds a live
//         LTE or NR value. Non-standalone exports write "5G" for rows with
//         both the LTE anchor's RSRP and the NR SS-RSRP live. --modes
//         MODE=lte|nr|both|none says otherwise for a mode text.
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CsvTable.h"
#include "Trace.h"

namespace kvsim {

// The input forms, for --help.
extern const char kLogFormatHelp[];

// Column roles mapped to header names given on the command line.
using ColumnNames = std::map<std::string, std::string>;

// "time=Timestamp,lte=RSRP" as a map; a UsageError for an unknown role.
ColumnNames ParseColumns(const std::string& text);

// The RATs a network mode lets through: bit 0 LTE, bit 1 NR.
enum ModeRats { kModeNone = 0, kModeLte = 1, kModeNr = 2, kModeBoth = 3 };
// Mode texts (as ModeKey makes them) mapped by --modes.
using ModeMap = std::map<std::string, int>;
// "5G=both,HSPA+=none" as a map; a UsageError for a word other than lte,
// nr, both or none.
ModeMap ParseModes(const std::string& text);
// A mode text without case, blanks or the separators - _ + /: "LTE-A" and
// "lte a" are one mode.
std::string ModeKey(const std::string& mode);

// How the rows of one mode text were read.
struct ModeTally {
  std::string text;       // as the first row writes it
  std::string firstLine;  // "path:line" of that row
  size_t rows = 0;
  int rats = kModeBoth;
  bool known = true;  // a mode the tool or --modes names
};

// How one log's mode texts were read, for the report: a line per mode with
// its rows, and one naming each text the tool does not know.
std::vector<std::string> ModeLines(const std::vector<ModeTally>& modes);

// Which header column a role was read from.
struct ColumnUse {
  std::string role;    // "time", "lte", "nr", "mode", "slot"
  std::string header;  // as the header writes it; empty when no column has the role
};

struct DriveLog {
  std::string path;
  std::vector<Sample> samples;  // in time order
  // None when the times are seconds. When they are dates: the first one, in
  // ms since 1970-01-01 00:00 of the clock written (UTC where a zone is
  // given; below 0 before it), and the samples' times count from it.
  std::optional<long long> clockStartMs;
  // Per RAT, the values present in rows whose network mode rules that RAT
  // out: not measurements of the RAT the phone was on, so not replayed.
  size_t modeDropped[2] = {0, 0};
  // Each mode text in the order it first occurs; empty without a mode column.
  std::vector<ModeTally> modes;
  // Every role, with the column read for it; and the columns read for none.
  std::vector<ColumnUse> columns;
  std::vector<std::string> unused;
};

// Which column was taken for which role and which were not used, with a
// hint where an unused column's name suggests a role that has none ("Mode"
// for the network mode): a column the tool does not know is not read. None
// for a log read from no header of its own (the held-out end of one).
std::vector<std::string> ColumnLines(const DriveLog& log);

// "3 NR values dropped by the network mode", a line per RAT with any; none
// when the mode dropped nothing.
std::vector<std::string> ModeDroppedLines(const DriveLog& log);

// The day of the last date a reader read, as written ("2024-05-01") and in
// days since 1970-01-01.
struct DayMemo {
  char text[10];
  long long days;
  bool valid;
};

// Reads a log a measurement at a time, holding a line and the rows of one
// second: a log of any length is replayed in the same memory.
class DriveLogReader {
 public:
  // Opens `path` and reads its header; a ToolError for a log that cannot be
  // read, and for a header without the columns needed.
  DriveLogReader(const std::string& path, const ColumnNames& columns, const ModeMap& modes = {});

  // The next measurement, its time counted from the first for dates; false
  // at the end. A row in error throws a ToolError naming its line.
  bool Next(Sample* sample);
  // The log without its samples: the columns from the start, the clock
  // from the first row on, the modes and what they dropped as far as read.
  const DriveLog& Log() const { return log_; }

 private:
  // Reads the row in row_ into pending_.
  void TakeRow();
  // The row's field for a role, trimmed; empty where no column has it.
  std::string_view Field(int role) const;
  ModeTally& TallyOf(std::string_view text);

  CsvTable table_;
  CsvFields row_;
  ModeMap modes_;
  DriveLog log_;
  int field_[5];  // by role, -1 for none
  bool ownTrace_;  // each row of the tool's own trace is one measurement
  bool decimalComma_;
  bool zonedTimes_ = false;
  DayMemo day_{{}, 0, false};
  std::optional<long long> lastMs_;  // none before the first row
  // The measurements of the latest second, in the order of their first
  // rows; their times as written: a later row of the same second and slot
  // may still add to one.
  struct Open {
    Sample sample;
    long long second;  // its time / 1000
  };
  static constexpr size_t kPending = 2 * kSlots;
  Open& Pending(size_t i) { return pending_[(pendingFirst_ + i) % kPending]; }
  Open pending_[kPending];  // a queue, from pendingFirst_
  size_t pendingFirst_ = 0;
  size_t pendingCount_ = 0;
  long long lastSecond_ = 0;  // of the last row
  bool ended_ = false;
};

// The whole log, for commands that go over it more than once.
DriveLog ReadDriveLog(const std::string& path, const ColumnNames& columns, const ModeMap& modes = {});

// A time as a log writes it (seconds, ISO 8601 or the dotted form), in ms;
// `clock` is set when it is a date, `zoned` (if given) when it gives a zone.
long long ParseLogTime(const std::string& text, bool* clock, const std::string& where, bool* zoned = nullptr);

// A date of a log (ms since 1970) as "YYYY-MM-DD hh:mm:ss".
std::string FormatClock(long long ms);

// A time of --from or --to on the time axis of a log whose clock starts at
// `clockStartMs` (none for seconds): seconds as the log counts them (from the
// start for dates), "hh:mm[:ss]" (the time of day, the first one at or after
// the start, or the time since the start for seconds), or a date.
long long ParseWindowTime(const std::string& text, std::optional<long long> clockStartMs, const std::string& option);

// The RATs whose values a network-mode text lets through, and whether the
// text is known: --modes first; then LTE and NR modes (LTE, LTE-A, 4G, 5G,
// NR, NSA, EN-DC, ...) and an empty text both; other RATs (GSM, EDGE, UMTS,
// WCDMA, HSPA+, CDMA, EV-DO, ...) and no service neither; an unknown text
// both, as the rule says, with `known` false.
int RatsOfMode(const std::string& mode, const ModeMap& overrides, bool* known);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_DRIVELOG_H
