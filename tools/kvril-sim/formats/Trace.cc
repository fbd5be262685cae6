/*
 * Turns the CSV of a signal trace into samples, and times and levels back into text. ReadTrace
 * parses one row at a time and stops with a ToolError at a malformed time or one that runs
 * backwards. Levels change sign once on the way in and once on the way out.
 */
#include "Trace.h"

#include <cstdio>

#include "CsvTable.h"
#include "Error.h"
#include "Text.h"

namespace kvsim {
namespace {

// The sign flips: "-95" gives 95, and a blank field gives kAbsent.
int32_t ParseRsrp(const std::string& field, const char* what, const std::string& where) {
  std::string text = Trim(field);
  if (text.empty()) return kAbsent;
  return static_cast<int32_t>(-ParseInt(text, -156, -31, what, where));
}

}  // namespace

bool ReadSeconds(std::string_view text, long long* ms) {
  size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // With at most 12 whole digits, the value times 1000 stays far inside a long long. "12." and
  // ".5" are both refused.
  if (whole.empty() || whole.size() > 12 || fraction.size() > 3 || (dot != std::string_view::npos && fraction.empty()))
    return false;
  long long value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  long long scale = 100;
  value *= 1000;
  // The scale falls 100, 10, 1, so "12.5" gives 12000 + 5 * 100 = 12500.
  for (char c : fraction) {
    if (c < '0' || c > '9') return false;
    value += (c - '0') * scale;
    scale /= 10;
  }
  *ms = value;
  return true;
}

long long ParseTime(const std::string& text, const std::string& where) {
  long long ms = 0;
  if (!ReadSeconds(text, &ms)) throw ToolError(where + ": bad time '" + text + "' (seconds, at most 3 decimals)");
  return ms;
}

// One decimal only, so 12345 prints as "12.3" and does not read back exactly.
std::string FormatTime(long long timeMs) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(timeMs) / 1000.0);
  return text;
}

std::string FormatDbm(int32_t value) { return value == kAbsent ? "-" : std::to_string(-value); }

std::vector<Sample> ReadTrace(const std::string& path) {
  CsvTable table(path);
  table.Header(kTraceHeader);
  std::vector<Sample> samples;
  for (CsvRow row; table.Next(&row);) {
    const std::vector<std::string>& f = row.fields;
    const std::string& where = row.where;
    Sample s{ParseTime(Trim(f[0]), where),
             static_cast<int>(ParseInt(Trim(f[1]), 0, kSlots - 1, "slot", where)),
             {ParseRsrp(f[2], "LTE RSRP", where), ParseRsrp(f[3], "NR SS-RSRP", where)}};
    // Equal times pass, and the order holds across both slots together.
    if (!samples.empty() && s.timeMs < samples.back().timeMs) {
      throw ToolError(where + ": time " + Trim(f[0]) + " is before the line above");
    }
    samples.push_back(s);
  }
  return samples;
}

}  // namespace kvsim
