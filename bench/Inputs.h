// Generated inputs of realistic shape for the benchmarks, written under a
// private temporary directory.
#ifndef KVRIL_BENCH_INPUTS_H
#define KVRIL_BENCH_INPUTS_H

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "KvrSignalSmooth.h"

namespace kvbench {

// Log lines as a device handles them at liblog's default level. A device's
// liblog lets every priority through when no "log.tag" property is set (the
// default priority of __android_log_buf_print is verbose), while the host's
// lets only info and above through, so debug lines would never be formatted
// here. This sets the minimum priority to verbose, so that every line is
// formatted as on a device, and installs a logger that counts and drops the
// formatted lines in place of the log daemon's write.
void UseDeviceLogging();
// Lines handed to the logger since the program started.
uint64_t LoggedLines();

// One formatted log line: its priority and text, and the text split into
// the decimal numbers it holds and the literal pieces around them.
struct LogLine {
  int priority;
  std::string text;
  std::vector<std::string> literals;  // one more than numbers
  std::vector<int> numbers;
  std::string format;  // the literal pieces joined by %d
};
// A line as the logger received it, split into its numbers and literals.
LogLine SplitLine(int priority, const std::string& text);
// The lines that call writes, captured; device logging is restored after.
std::vector<LogLine> CaptureLines(void (*call)(void*), void* context);
template <typename Call>
std::vector<LogLine> CaptureLines(Call&& call) {
  return CaptureLines([](void* c) { (*static_cast<std::remove_reference_t<Call>*>(c))(); }, &call);
}
// Hands each line to liblog as the library does (radio buffer, no tag), its
// numbers formatted as decimal text again: the logging that any
// implementation of a call that must write those lines pays for. A line of
// up to six numbers is formatted by liblog with one %d each; a longer one
// (a window trace) has its numbers written with std::to_chars first, the
// cheapest way to spell them.
void WriteLines(const std::vector<LogLine>& lines);
// True when WriteLines hands liblog exactly the captured texts again.
bool ReplaysExactly(const std::vector<LogLine>& lines);

// Captured lines packed for a replay that reads about as little memory as a
// call formatting its own values: each distinct line shape (priority and
// format) kept once, the numbers of every line in one array. Write() hands
// liblog the lines as WriteLines does.
class PackedLines {
 public:
  explicit PackedLines(const std::vector<LogLine>& lines);
  void Write() const;
  // True when Write() hands liblog exactly the texts of lines.
  bool ReplaysExactly(const std::vector<LogLine>& lines) const;

 private:
  struct Entry {
    uint32_t shape;  // index into shapes_
    uint32_t first;  // index of its first number in numbers_
  };
  std::vector<LogLine> shapes_;  // one line of each shape; its numbers only counted
  std::vector<Entry> entries_;
  std::vector<int> numbers_;
};

// The private root, created on first use and removed when the program
// exits.
const std::string& Root();
// Writes content to rel under the root, creating directories; returns the path.
std::string Write(const std::string& rel, const std::string& content);
// Points the customisation stand-in at <root>/<device>: its cloud tree is
// <root>/<device>/cellular_cloud, its one configuration directory
// <root>/<device>/cfg.
void UseDevice(const std::string& device);
size_t FileSize(const std::string& path);
// The baseline of every file reader: open, size, read into a heap buffer,
// free. Returns the bytes read.
size_t PlainRead(const std::string& path);

struct OnsRecord {
  int32_t mcc;
  int32_t mnc;
  std::string shortName;
  std::string longName;
};
// `count` records of distinct codes, in no particular order.
std::vector<OnsRecord> OnsRecords(size_t count);
std::string OnsBytes(const std::vector<OnsRecord>& records);
// The 5-digit code of a record.
std::string OnsCode(const OnsRecord& record);

// A chipset parameter file of `params` parameters over the three levels.
std::string ChipsetXml(size_t params);
// A feature configuration file with every section and long lists.
std::string FeatureXml(size_t items);
// A band file of `rows` rows.
std::string BandXml(size_t rows);
// A command file (version 0xF2) of `records` device-state records.
std::string PhyComCfgBytes(size_t records);

// A drive of `count` measurements: a slow random walk of LTE RSRP with
// fades, NR present two thirds of the time, and short dropouts.
std::vector<KvrRilSignalStrength> Drive(size_t count);

// The device identity that ChipsetXml() selects values for.
inline constexpr char kPrism[] = "13.1.0";
inline constexpr char kModel[] = "KV-N20";
inline constexpr char kVendor[] = "open";
inline constexpr char kCountry[] = "eu";

}  // namespace kvbench

#endif  // KVRIL_BENCH_INPUTS_H
