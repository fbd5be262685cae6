/*
 * Turns a drive-test log or the tool's own trace into samples, each a time, a slot and an LTE and
 * an NR value. The constructor of DriveLogReader matches the header's columns to roles once; Next
 * then has TakeRow check and convert rows into a small ring of open samples, and hands a sample
 * out when no later row can change it. The option parsers come first, since their maps go into the
 * constructor. The log record fills as rows are read, so its mode tallies and dropped counts are
 * final only when Next has returned false, while its column lists are complete after construction.
 */
#include "DriveLog.h"

#include <algorithm>
#include <cstring>

#include "CsvTable.h"
#include "Error.h"
#include "Text.h"

namespace kvsim {
namespace {

// The order is shared: Role, kDefaultNames, kAbsentMeans in ColumnLines and the fields of Layout
// are all indexed the same way. A new role needs an entry in each, at the same place.
const char* const kRoles[] = {"time", "lte", "nr", "mode", "slot"};
constexpr int kRoleCount = 5;
enum Role { kTime, kLte, kNr, kMode, kSlot };

// Header names looked for when --columns names no column for the role: the
// common export's first, then the tool's own.
const std::vector<std::string> kDefaultNames[kRoleCount] = {
    {"Timestamp", "time"}, {"RSRP", "lte_rsrp"}, {"NRxRSRP", "nr_ssrsrp"}, {"NetworkMode"}, {"slot"}};

// What a modem can report, in dBm.
struct DbmRange {
  int low, high;
};
// Indexed by RAT, LTE first, as is kValueNames. Both bounds are themselves reportable.
constexpr DbmRange kReportable[2] = {{-140, -44}, {-156, -31}};
const char* const kValueNames[2] = {"LTE RSRP", "NR SS-RSRP"};

// Only ASCII letters change, whatever the locale; the bytes of a UTF-8 name pass through as they
// are.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Reads `count` digits at text[at]; -1 when they are not all digits.
int Digits(std::string_view text, size_t at, size_t count) {
  // A range past the end counts as not digits, so callers may probe behind a short text without
  // testing its length first.
  if (at + count > text.size()) return -1;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(int y, int m, int d) {
  // The year is taken to start in March, which puts the leap day at its very end; January and
  // February belong to the year before.
  y -= m <= 2 ? 1 : 0;
  // January of year 0 gives y = -1 here, so the division has to round down: era -1, and yoe 399
  // rather than -1.
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  // Day of the March-based year, from 0: March 1 gives 2 / 5 + 0 = 0, February 29 gives 1685 / 5 +
  // 28 = 365.
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the days in 400 years, 719468 the days from 0000-03-01 to 1970-01-01. For 1970-01-01
  // era is 4 and doe 135080, and 584388 + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

// The date of a day count from 1970-01-01.
void CivilFromDays(long long z, int* y, int* m, int* d) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters only on the final day of
  // an era: doe 146096 gives 145999 / 365 = 399, where without it 146000 / 365 would start a year
  // 400.
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months from March, 0 to 11, the inverse of the 153-day formula in DaysFromCivil; the lines
  // below turn 10 and 11 back into January and February of the next year.
  long long mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2 ? 1 : 0));
}

constexpr long long kDayMs = 86400000;

// The month must be 1 to 12, as it indexes the table. Of the century years only those divisible by
// 400 are leap: 2000 is, 1900 is not.
int DaysInMonth(int y, int m) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to the day holding `ms`, counted down for a time
// before it.
long long DayOf(long long ms) { return ms >= 0 ? ms / kDayMs : -((-ms + kDayMs - 1) / kDayMs); }

// How a log's time text reads.
enum class TimeForm { kBad, kSeconds, kDate, kBadDay };

// "YYYY-MM-DD hh:mm:ss" (or with the dotted form's separators), then an
// optional fraction and, for ISO 8601, a zone (`zoned` says whether one is
// given), as ms since 1970-01-01 00:00 in *ms (below 0 before it). `memo`,
// when given, holds the last date read: a log's rows of one day read it once.
TimeForm ReadDate(std::string_view t, bool dotted, long long* ms, bool* zoned, DayMemo* memo) {
  *zoned = false;
  char dateSep = dotted ? '.' : '-';
  char timeSep = dotted ? '.' : ':';
  // The length is tested first, so that the fixed positions read from here to the seconds lie
  // inside the text.
  if (t.size() < 19 || t[4] != dateSep || t[7] != dateSep || t[13] != timeSep || t[16] != timeSep)
    return TimeForm::kBad;
  if (dotted ? t[10] != '_' : (t[10] != 'T' && t[10] != ' ')) return TimeForm::kBad;
  int h = Digits(t, 11, 2), mi = Digits(t, 14, 2), s = Digits(t, 17, 2);
  // Second 60 is taken for a leap second; it comes out as the same ms as second 0 of the next
  // minute.
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60) return TimeForm::kBad;
  // sizeof does not evaluate its operand, so this holds for a null memo too.
  constexpr size_t kDateSize = sizeof(memo->text);
  long long days = 0;
  // Only dates that passed the checks below are stored, so a hit needs none of them again. A
  // failed date leaves the memo as it was.
  if (memo != nullptr && memo->valid && std::memcmp(t.data(), memo->text, kDateSize) == 0) {
    days = memo->days;
  } else {
    int y = Digits(t, 0, 4), mo = Digits(t, 5, 2), d = Digits(t, 8, 2);
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31) return TimeForm::kBad;
    if (d > DaysInMonth(y, mo)) return TimeForm::kBadDay;
    days = DaysFromCivil(y, mo, d);
    if (memo != nullptr) {
      t.copy(memo->text, kDateSize);
      memo->days = days;
      memo->valid = true;
    }
  }
  // The day count is rounded down and the time of day added to it, which also works before 1970:
  // 1969-12-31 23:59:59 has days -1 and gives -60000 + 59000 = -1000.
  long long at = ((days * 24 + h) * 60 + mi) * 60000LL + s * 1000LL;
  size_t i = 19;
  if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
    size_t start = ++i;
    long long scale = 100;
    // Each digit adds its share of a second: .25 adds 200 and then 50. After three digits scale is
    // 0, so further ones are read but add nothing: .1239 is 123 ms.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, scale /= 10) at += (t[i] - '0') * scale;
    if (i == start) return TimeForm::kBad;
  }
  *ms = at;
  if (i == t.size()) return TimeForm::kDate;
  // The dotted form ends with its fraction; only the ISO form may go on with a zone.
  if (dotted) return TimeForm::kBad;
  *zoned = true;
  if (t[i] == 'Z' && i + 1 == t.size()) return TimeForm::kDate;
  if (t[i] != '+' && t[i] != '-') return TimeForm::kBad;
  int zh = Digits(t, i + 1, 2);
  // Both +02:00 and +0200 are read. The minutes are required: after +02 alone Digits runs past the
  // end and returns -1.
  size_t minutes = i + 3 < t.size() && t[i + 3] == ':' ? i + 4 : i + 3;
  int zm = Digits(t, minutes, 2);
  if (zh < 0 || zh > 23 || zm < 0 || zm > 59 || minutes + 2 != t.size()) return TimeForm::kBad;
  // Local time less its offset is UTC: 10:00 at +02:00 loses 7200000 ms and becomes 08:00.
  long long offset = (zh * 60 + zm) * 60000LL;
  *ms = t[i] == '+' ? at - offset : at + offset;
  return TimeForm::kDate;
}

// A time as a log writes it: a date in either form, or seconds.
TimeForm ReadLogTime(std::string_view text, long long* ms, bool* zoned, DayMemo* memo = nullptr) {
  // A kBadDay ends the search as a good date does, so that 2023-02-30 is reported as an impossible
  // day and not as unreadable text.
  for (bool dotted : {false, true}) {
    TimeForm form = ReadDate(text, dotted, ms, zoned, memo);
    if (form != TimeForm::kBad) return form;
  }
  *zoned = false;
  return ReadSeconds(text, ms) ? TimeForm::kSeconds : TimeForm::kBad;
}

[[noreturn]] void ThrowBadTime(TimeForm form, std::string_view text, const std::string& where) {
  std::string t(text);
  if (form == TimeForm::kBadDay) {
    // ReadDate returns kBadDay only after year and month were found in range, so both can be read
    // again here and the month fits DaysInMonth.
    int days = DaysInMonth(Digits(t, 0, 4), Digits(t, 5, 2));
    throw ToolError(where + ": bad date '" + t + "': " + t.substr(0, 7) + " has " + std::to_string(days) + " days");
  }
  throw ToolError(where + ": bad time '" + t + "' (seconds with at most 3 decimals, ISO 8601 or YYYY.MM.DD_hh.mm.ss)");
}

// A dBm text (already trimmed) as the library's value, rounded down
// exactly (-95.4 is -96; no binary fraction between); kAbsent for a
// placeholder or a value outside what the modem reports. Where the
// separator is not a comma, a decimal comma is read as a point. False for a
// text that is not a number of the form [+-]digits[.digits].
bool ReadDbm(std::string_view text, int rat, bool decimalComma, int32_t* value) {
  *value = kAbsent;
  if (text.empty() || text == "-") return true;
  size_t i = 0;
  bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') ++i;
  // Caps the number while its digits are read, so that a very long one cannot overflow. The cap
  // lies outside both ranges, so such a number ends as absent, not as an error.
  constexpr long long kBeyondAnyValue = 1000000;
  long long whole = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    whole = std::min(whole * 10 + (text[i] - '0'), kBeyondAnyValue);
  bool fraction = false;
  if (i < text.size() && (text[i] == '.' || (decimalComma && text[i] == ','))) {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) fraction = fraction || text[i] != '0';
  }
  // At least one digit is needed on either side of the point: .5 is a number, a lone + or -. is
  // not.
  if (i != text.size() || digits == 0) return false;
  // Sign and size are kept apart until here, so rounding down means one more for a negative with a
  // nonzero fraction: -95.4 is -96, -95.0 stays -95. A positive value just loses its fraction.
  long long floored = negative ? -whole - (fraction ? 1 : 0) : whole;
  // The range is tested after rounding: -43.5 becomes -44 and counts for LTE, -140.5 becomes -141
  // and is absent. A value that counts is stored with its sign turned, -96 as 96.
  if (floored < kReportable[rat].low || floored > kReportable[rat].high) return true;
  *value = static_cast<int32_t>(-floored);
  return true;
}

[[noreturn]] void ThrowBadDbm(std::string_view field, int rat, bool decimalComma, const std::string& where) {
  std::string text(field);
  if (decimalComma) std::replace(text.begin(), text.end(), ',', '.');
  throw ToolError(where + ": bad " + kValueNames[rat] + " '" + text + "' (dBm, or - or empty for none)");
}

// An exact comparison: callers pass a text already normalized by ModeKey, and the names must be
// written in that form, upper case without separators.
bool OneOf(const std::string& text, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (text == name) return true;
  }
  return false;
}

// Which field holds each role, -1 for none.
struct Layout {
  int field[kRoleCount];
};

// The roles and the columns read for them, and the columns read for none.
void RecordColumns(const std::vector<std::string>& header, const Layout& layout, DriveLog& log) {
  std::vector<bool> used(header.size(), false);
  for (int role = 0; role < kRoleCount; ++role) {
    int field = layout.field[role];
    // One entry per role, in role order and also for a role without a column; ColumnLines uses the
    // position in this list as the role.
    log.columns.push_back(ColumnUse{kRoles[role], field < 0 ? "" : Trim(header[static_cast<size_t>(field)])});
    if (field >= 0) used[static_cast<size_t>(field)] = true;
  }
  for (size_t i = 0; i < header.size(); ++i) {
    if (!used[i]) log.unused.push_back(Trim(header[i]));
  }
}

// The words of a column name, lower case: "NR SS-RSRP" is nr, ss, rsrp.
std::vector<std::string> NameWords(const std::string& name) {
  // The last element is the word being built. A separator starts a new one only if that word has
  // letters or digits, so runs of separators give no empty words, and an empty rest is dropped at
  // the end.
  std::vector<std::string> words(1);
  for (char c : Lower(name)) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (alnum) words.back() += c;
    if (!alnum && !words.back().empty()) words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// The role an unused column's name suggests, or -1: words that exports use
// for it ("Mode", "Tech", "Network type"; "SIM"; "LTE RSRP" ...).
int SuggestedRole(const std::string& name) {
  std::vector<std::string> words = NameWords(name);
  auto has = [&](std::initializer_list<const char*> any) {
    for (const char* w : any) {
      if (std::find(words.begin(), words.end(), w) != words.end()) return true;
    }
    return false;
  };
  if (has({"mode", "networkmode", "tech", "technology", "rat", "networktype", "nettype"})) return kMode;
  // An RSRP column counts as LTE unless a word marks it as NR: "SS-RSRP" suggests nr, "Serving
  // RSRP" suggests lte.
  if (has({"rsrp", "ssrsrp", "nrrsrp", "nrxrsrp"})) return has({"nr", "5g", "ss", "ssrsrp", "nrrsrp", "nrxrsrp"}) ? kNr : kLte;
  if (has({"slot", "sim", "simslot"})) return kSlot;
  if (has({"time", "timestamp", "date", "datetime"})) return kTime;
  return -1;
}

// Maps each role to a field index. A time column and at least one RSRP column are required; mode
// and slot may stay at -1.
Layout FindColumns(const std::vector<std::string>& header, const ColumnNames& columns, const std::string& where) {
  Layout layout{{-1, -1, -1, -1, -1}};
  for (int role = 0; role < kRoleCount; ++role) {
    auto given = columns.find(kRoles[role]);
    // A name given by --columns replaces the defaults for its role. When it is not in the header
    // that is an error, with no fallback to the default names.
    std::vector<std::string> names =
        given != columns.end() ? std::vector<std::string>{given->second} : kDefaultNames[role];
    // The names are the outer loop, so an earlier name wins wherever it stands: with the header
    // time,Timestamp the second column is taken. Among equal names the leftmost wins.
    for (const std::string& name : names) {
      for (size_t i = 0; i < header.size() && layout.field[role] < 0; ++i) {
        if (Lower(Trim(header[i])) == Lower(name)) layout.field[role] = static_cast<int>(i);
      }
    }
    if (given != columns.end() && layout.field[role] < 0) {
      throw ToolError(where + ": no column '" + given->second + "' (given by --columns " + kRoles[role] + "=)");
    }
  }
  if (layout.field[kTime] < 0) throw ToolError(where + ": no time column (Timestamp or time; or --columns time=NAME)");
  if (layout.field[kLte] < 0 && layout.field[kNr] < 0) {
    throw ToolError(where + ": no RSRP column (RSRP, NRxRSRP, lte_rsrp or nr_ssrsrp; or --columns lte=NAME,nr=NAME)");
  }
  return layout;
}

// The items of an option's comma-separated list; none for an empty text.
std::vector<std::string> CommaItems(const std::string& text) {
  std::vector<std::string> items;
  // A trailing comma adds no item, but one in the middle does: "a,,b" gives an empty second item,
  // which both option parsers refuse.
  for (size_t start = 0; start < text.size();) {
    size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

}  // namespace

// The text repeats what the code decides in kDefaultNames, kReportable, RatsOfMode and TakeRow; a
// change there needs one here.
const char kLogFormatHelp[] =
    "LOG is a drive-test export or the tool's own trace: a header row, then comma-, tab- or\n"
    "semicolon-separated rows (with a decimal comma allowed but for commas). Columns by name (case\n"
    "ignored), or as --columns names them:\n"
    "  time  Timestamp or time: seconds, ISO 8601 (2024-05-01T10:00:00.5+02:00) or YYYY.MM.DD_hh.mm.ss\n"
    "        (in one log every date gives a zone or none does)\n"
    "  lte   RSRP or lte_rsrp: LTE RSRP in dBm\n"
    "  nr    NRxRSRP or nr_ssrsrp: NR SS-RSRP in dBm\n"
    "  mode  NetworkMode (optional): a row keeps each RAT whose column holds a value a modem can\n"
    "        report, unless its mode names a RAT that is neither LTE nor NR (GSM, EDGE, UMTS, WCDMA,\n"
    "        HSPA+, CDMA, EV-DO, ...) or no service: then neither. LTE, LTE-A, 4G, 5G, NR, NSA, EN-DC\n"
    "        and their like keep both (5G rows of non-standalone exports hold the LTE anchor's RSRP\n"
    "        and the NR SS-RSRP); an unknown mode keeps both and is named. --modes says otherwise\n"
    "  slot  slot (optional): SIM slot 0 or 1, else 0\n"
    "Decimal dBm are rounded down as a modem reports them (-95.4 is -96). '-', an empty field and\n"
    "values a modem cannot report (LTE outside -140..-44 dBm, NR outside -156..-31 dBm) are absent.\n"
    "Rows of one slot in one second become one measurement, per RAT the last value present (the\n"
    "own trace, header time,slot,lte_rsrp,nr_ssrsrp, keeps every row). Several logs are replayed\n"
    "one after another, each from a fresh start of both slots with the thresholds handed over.";

// The first '=' ends the role, so a column name may itself hold one. A role given twice keeps the
// last name.
ColumnNames ParseColumns(const std::string& text) {
  ColumnNames columns;
  for (const std::string& item : CommaItems(text)) {
    size_t eq = item.find('=');
    std::string role = eq == std::string::npos ? item : item.substr(0, eq);
    bool known = false;
    for (const char* r : kRoles) known = known || role == r;
    if (eq == std::string::npos || eq + 1 == item.size() || !known) {
      throw UsageError("--columns: '" + item + "' is not ROLE=NAME with ROLE time, lte, nr, mode or slot");
    }
    columns[role] = item.substr(eq + 1);
  }
  return columns;
}

// For a date, *clock becomes true and the result counts from 1970, in UTC if a zone was given; for
// seconds it is the number as ms. `zoned` may be null, `clock` may not.
long long ParseLogTime(const std::string& text, bool* clock, const std::string& where, bool* zoned) {
  long long ms = 0;
  bool hasZone = false;
  TimeForm form = ReadLogTime(text, &ms, &hasZone);
  if (form == TimeForm::kBad || form == TimeForm::kBadDay) ThrowBadTime(form, text, where);
  *clock = form == TimeForm::kDate;
  if (zoned != nullptr) *zoned = hasZone;
  return ms;
}

std::string FormatClock(long long ms) {
  long long days = DayOf(ms);
  // DayOf rounds down, so this is 0 to 86399999 even before 1970: -1000 is day -1 with 86399000
  // left, shown as 1969-12-31 23:59:59.
  long long inDay = ms - days * kDayMs;
  int y, m, d;
  CivilFromDays(days, &y, &m, &d);
  return Format("%04d-%02d-%02d %02lld:%02lld:%02lld", y, m, d, inDay / 3600000, inDay / 60000 % 60, inDay / 1000 % 60);
}

// The result is on the axis of the samples that Next hands out: ms from the first row of a log
// with dates, or the log's own seconds as ms.
long long ParseWindowTime(const std::string& text, std::optional<long long> clockStartMs, const std::string& option) {
  std::string where = "--" + option + " " + text;
  size_t colon = text.find(':');
  // Length and the missing '-' tell a time of day from a full date, which has at least 19
  // characters.
  if (colon != std::string::npos && text.size() <= 8 && text.find('-') == std::string::npos) {
    // hh:mm or hh:mm:ss
    int h = colon == 1 || colon == 2 ? Digits(text, 0, colon) : -1;
    int m = Digits(text, colon + 1, 2);
    int s = 0;
    if (text.size() == colon + 6 && text[colon + 3] == ':') {
      s = Digits(text, colon + 4, 2);
    } else if (text.size() != colon + 3) {
      // Any other length is marked through the hour, so that the one test below covers every
      // malformed text.
      h = -1;
    }
    if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59) throw UsageError(where + ": expected hh:mm or hh:mm:ss");
    long long ms = ((h * 60LL + m) * 60 + s) * 1000;
    // Without a date the text is plain elapsed time, and hours may pass 23: 30:00 is 108000000 ms.
    if (!clockStartMs) return ms;
    long long at = DayOf(*clockStartMs) * kDayMs + ms;
    // The first such time of day at or after the log's start: for a log from 23:50, 00:10 falls
    // before it, moves to the next day and gives 1200000 ms. Zoned logs are held in UTC, so for
    // them the text is read as UTC.
    return (at < *clockStartMs ? at + kDayMs : at) - *clockStartMs;
  }
  bool clock = false;
  long long ms = 0;
  try {
    ms = ParseLogTime(text, &clock, where);
  } catch (const ToolError& e) {
    // The bad text came from the command line, not from a log, so the error is passed on as one of
    // usage.
    throw UsageError(e.what());
  }
  if (!clock) return ms;
  if (!clockStartMs) throw UsageError(where + ": a date, but the log's times are seconds");
  // Below 0 for a date before the log's first row.
  return ms - *clockStartMs;
}

// Makes spellings comparable: "LTE-A", "lte a" and "LTE_A" all become LTEA. The '+' goes as well,
// so HSPA+ and HSPA are one mode.
std::string ModeKey(const std::string& mode) {
  std::string out;
  for (char c : mode) {
    if (c == ' ' || c == '\t' || c == '-' || c == '_' || c == '+' || c == '/') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

ModeMap ParseModes(const std::string& text) {
  ModeMap modes;
  for (const std::string& item : CommaItems(text)) {
    // The last '=' is the divider here, so a mode text may contain one.
    size_t eq = item.rfind('=');
    std::string rats = eq == std::string::npos ? "" : Trim(item.substr(eq + 1));
    int value = rats == "lte" ? kModeLte : rats == "nr" ? kModeNr : rats == "both" ? kModeBoth : rats == "none" ? kModeNone : -1;
    // A mode of separators alone is refused, as its empty key would stand for the rows without a
    // mode.
    if (eq == std::string::npos || value < 0 || ModeKey(item.substr(0, eq)).empty()) {
      throw UsageError("--modes: '" + item + "' is not MODE=lte|nr|both|none");
    }
    modes[ModeKey(item.substr(0, eq))] = value;
  }
  return modes;
}

// The result has one bit per RAT, which TakeRow tests. Overrides are looked up first, so they can
// also change a mode the tool knows, and a mode they name counts as known.
int RatsOfMode(const std::string& mode, const ModeMap& overrides, bool* known) {
  std::string m = ModeKey(mode);
  *known = true;
  auto given = overrides.find(m);
  if (given != overrides.end()) return given->second;
  // An empty field and a "-" both have an empty key: the row says nothing about its mode, so its
  // values stay.
  if (m.empty()) return kModeBoth;
  if (OneOf(m, {"LTE", "LTEA", "LTECA", "LTEADVANCED", "4G", "EUTRAN", "NR", "NRSA", "5G", "5GSA", "5GNR", "SA",
                "NGRAN", "NRNSA", "NSA", "ENDC", "5GNSA", "LTENR"}))
    return kModeBoth;
  if (OneOf(m, {"GSM", "GPRS", "EDGE", "2G", "UMTS", "WCDMA", "HSPA", "HSPAP", "HSDPA", "HSUPA", "3G", "TDSCDMA",
                "CDMA", "1XRTT", "EVDO", "EHRPD", "IDEN", "NOSERVICE", "OUTOFSERVICE", "NONE"}))
    return kModeNone;
  *known = false;
  return kModeBoth;
}

std::vector<std::string> ModeLines(const std::vector<ModeTally>& modes) {
  if (modes.empty()) return {};
  // Indexed by the RAT bits themselves, from 0 for none to 3 for both.
  const char* ratWords[] = {"neither", "LTE", "NR", "LTE and NR"};
  std::string tally = "network modes:";
  std::vector<std::string> unknown;
  for (const ModeTally& m : modes) {
    std::string name = m.text.empty() ? "(empty)" : m.text;
    tally += Format(" %s %zu row(s) (%s)%s", name.c_str(), m.rows, ratWords[m.rats], &m == &modes.back() ? "" : ",");
    if (!m.known) {
      unknown.push_back(m.firstLine + ": network mode '" + m.text +
                        "' is not one the tool knows: its rows keep the values they hold (--modes " + m.text +
                        "=lte|nr|both|none says otherwise)");
    }
  }
  // The tally line goes first, ahead of the notes on unknown modes collected in the loop.
  unknown.insert(unknown.begin(), tally);
  return unknown;
}

// A column name as the lines show it: in quotes when it holds a blank or a
// comma, which would read as two names.
std::string ShownName(const std::string& name) {
  return name.find_first_of(" \t,\"") == std::string::npos ? name : Quoted(name, true);
}

std::vector<std::string> ColumnLines(const DriveLog& log) {
  if (log.columns.empty()) return {};
  // Indexed by role. The time entry stays empty because FindColumns refuses a log without that
  // column.
  const char* const kAbsentMeans[kRoleCount] = {"", "no LTE values", "no NR values", "every value counts",
                                                "every row is slot 0"};
  std::string taken = "columns:";
  std::string none;
  for (size_t role = 0; role < log.columns.size(); ++role) {
    const ColumnUse& use = log.columns[role];
    if (!use.header.empty()) taken += " " + use.role + "=" + ShownName(use.header);
    if (use.header.empty()) none += std::string(none.empty() ? "" : ", ") + "no " + use.role + " (" + kAbsentMeans[role] + ")";
  }
  std::vector<std::string> lines{taken + (none.empty() ? "" : "; " + none)};
  if (log.unused.empty()) return lines;
  std::string unused = "not used:";
  for (const std::string& name : log.unused) unused += " " + ShownName(name);
  lines.push_back(unused);
  for (const std::string& name : log.unused) {
    int role = SuggestedRole(name);
    // A hint is given only while its role has no column. With the header time,RSRP,Tech the mode
    // is open, so the line proposes --columns mode=Tech.
    if (role < 0 || !log.columns[static_cast<size_t>(role)].header.empty()) continue;
    std::string option = std::string(kRoles[role]) + "=" + name;
    if (ShownName(name) != name) option = "'" + option + "'";  // as a shell takes it
    lines.push_back(ShownName(name) + " is not read, and no column is read as " + kRoles[role] + ": --columns " +
                    option + " reads it so");
  }
  return lines;
}

std::vector<std::string> ModeDroppedLines(const DriveLog& log) {
  std::vector<std::string> lines;
  for (int rat : {kRatLte, kRatNr}) {
    if (log.modeDropped[rat] == 0) continue;
    lines.push_back(std::to_string(log.modeDropped[rat]) + (rat == kRatLte ? " LTE" : " NR") +
                    " values dropped by the network mode");
  }
  return lines;
}

DriveLogReader::DriveLogReader(const std::string& path, const ColumnNames& columns, const ModeMap& modes)
    : table_(path), modes_(modes), log_{path, {}, std::nullopt, {0, 0}, {}, {}, {}} {
  std::string headerText;
  CsvRow header = table_.Header(nullptr, &headerText);
  Layout layout = FindColumns(header.fields, columns, header.where);
  std::copy(layout.field, layout.field + kRoleCount, field_);
  // The whole header line must match, not just the column names found. It switches off the merging
  // by second, so that each row of a trace comes back as its own sample.
  ownTrace_ = Trim(headerText) == kTraceHeader;
  decimalComma_ = table_.Separator() != ',';
  RecordColumns(header.fields, layout, log_);
}

// Empty for a role without a column. The view points into the table's line, so it must be used or
// copied before the next row is read.
std::string_view DriveLogReader::Field(int role) const {
  return field_[role] < 0 ? std::string_view() : Trimmed(row_.fields[static_cast<size_t>(field_[role])]);
}

// The tally of the row's mode text, added on its first row.
ModeTally& DriveLogReader::TallyOf(std::string_view text) {
  // The text is compared as written, so "LTE" and "lte" have separate tallies with the same RATs.
  // RatsOfMode runs once per text, not once per row.
  for (ModeTally& m : log_.modes) {
    if (m.text == text) return m;
  }
  ModeTally tally;
  tally.text = std::string(text);
  tally.firstLine = table_.Where(row_.line);
  tally.rats = RatsOfMode(tally.text, modes_, &tally.known);
  log_.modes.push_back(tally);
  return log_.modes.back();
}

// Rows at 10.2, 10.7 and 11.1 s of one slot: the first two share a sample, and the third sets
// lastSecond_ to 11, which releases it. At the end of the file ended_ releases the rest, one per
// call, in the order they were opened.
bool DriveLogReader::Next(Sample* sample) {
  for (;;) {
    // A second is over once a row of a later one is read: no row after it
    // can go back to it, as times never decrease.
    bool closed = pendingCount_ > 0 && (ended_ || ownTrace_ || Pending(0).second != lastSecond_);
    if (closed) {
      *sample = Pending(0).sample;
      pendingFirst_ = (pendingFirst_ + 1) % kPending;
      --pendingCount_;
      // Times stay absolute in the ring and are made relative only here; the first row has set the
      // start before any sample can come out.
      if (log_.clockStartMs) sample->timeMs -= *log_.clockStartMs;
      return true;
    }
    if (ended_) return false;
    // A row is read only while no sample is closed. Those open then are all of the current second,
    // at most one per slot, and the new row adds at most one more; the ring has to hold that many.
    if (!table_.NextFields(&row_)) {
      ended_ = true;
      continue;
    }
    TakeRow();
  }
}

void DriveLogReader::TakeRow() {
  std::string_view time = Field(kTime);
  long long ms = 0;
  bool zoned = false;
  TimeForm form = ReadLogTime(time, &ms, &zoned, &day_);
  if (form == TimeForm::kBad || form == TimeForm::kBadDay) ThrowBadTime(form, time, table_.Where(row_.line));
  bool clock = form == TimeForm::kDate;
  // clockStartMs is set by a dated first row alone, so its presence tells which kind of time the
  // whole log uses.
  if (lastMs_ && clock != log_.clockStartMs.has_value())
    throw ToolError(table_.Where(row_.line) + ": time " + std::string(time) + " mixes dates and seconds");
  // A local time and a zoned one cannot be put on one axis.
  if (lastMs_ && zoned != zonedTimes_) {
    throw ToolError(table_.Where(row_.line) + ": time " + std::string(time) +
                    (zoned ? " has a zone, but the rows above have none" : " has no zone, but the rows above have one"));
  }
  // Equal times are allowed, as rows of two slots often share one. The checks up to here come
  // before any state changes, so a row refused by them does not affect the next.
  if (lastMs_ && ms < *lastMs_)
    throw ToolError(table_.Where(row_.line) + ": time " + std::string(time) + " is before the row above");
  // Has to come before lastMs_ is set, whose absence marks the first row.
  if (!lastMs_ && clock) log_.clockStartMs = ms;
  zonedTimes_ = zoned;
  lastMs_ = ms;
  lastSecond_ = ms / 1000;
  std::string_view slotText = Field(kSlot);
  int slot = 0;
  if (field_[kSlot] >= 0) {
    // The two usual texts are matched directly, which spares a string for every row; anything else
    // goes to ParseInt with its range.
    slot = slotText == "0" ? 0 : slotText == "1" ? 1
         : static_cast<int>(ParseInt(std::string(slotText), 0, kSlots - 1, "slot", table_.Where(row_.line)));
  }
  int rats = kModeBoth;
  if (field_[kMode] >= 0) {
    ModeTally& tally = TallyOf(Field(kMode));
    ++tally.rows;
    rats = tally.rats;
  }
  int32_t value[2] = {kAbsent, kAbsent};
  for (int rat : {kRatLte, kRatNr}) {
    Role role = rat == kRatLte ? kLte : kNr;
    if (field_[role] < 0) continue;
    int32_t v = kAbsent;
    // Checked even where the mode ignores it.
    if (!ReadDbm(Field(role), rat, decimalComma_, &v)) ThrowBadDbm(Field(role), rat, decimalComma_, table_.Where(row_.line));
    // A value hidden by the mode is counted only if it was a reportable one, so placeholders do
    // not raise the dropped count.
    if ((rats >> rat) & 1) {
      value[rat] = v;
    } else if (v != kAbsent) {
      ++log_.modeDropped[rat];
    }
  }
  if (!ownTrace_) {
    // Looks for the open sample of this slot and second. A present value replaces the older one
    // and an absent one leaves it: LTE -95 at 10.2 s and NR -100 at 10.7 s give one sample at 10.2
    // s with both.
    for (size_t i = pendingCount_; i-- > 0;) {
      Sample& open = Pending(i).sample;
      if (open.slot != slot || Pending(i).second != lastSecond_) continue;
      for (int rat : {kRatLte, kRatNr}) {
        if (value[rat] != kAbsent) open.rsrp[rat] = value[rat];
      }
      return;
    }
  }
  // Also reached with both values absent, so a second without any reading still gives a sample.
  Pending(pendingCount_++) = Open{Sample{ms, slot, {value[kRatLte], value[kRatNr]}}, lastSecond_};
}

DriveLog ReadDriveLog(const std::string& path, const ColumnNames& columns, const ModeMap& modes) {
  DriveLogReader reader(path, columns, modes);
  std::vector<Sample> samples;
  for (Sample sample; reader.Next(&sample);) samples.push_back(sample);
  // Taken after the last Next, as the tallies, the dropped counts and the start time are filled in
  // while rows are read.
  DriveLog log = reader.Log();
  log.samples = std::move(samples);
  // The replay's transcript comes on top of the samples: not the spare of a
  // vector grown by doubling as well.
  log.samples.shrink_to_fit();
  return log;
}

}  // namespace kvsim
