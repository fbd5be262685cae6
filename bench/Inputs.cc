/*
 * Produces what the benchmarks feed on: generated file contents and measurements, a device's
 * directories under one temporary root, and log lines that can be captured and replayed. Capturing
 * swaps liblog's process-wide logger for one that splits each message into numbers and literal
 * text. Replaying sends those pieces through liblog's formatting again, line by line or from a
 * packed form, and a second capture compares the result with the first. Generated data comes from
 * counters and fixed seeds, so it does not vary between runs of one build.
 */
#include "Inputs.h"

#include <android/log.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>

namespace kvbench {
namespace {

// Takes the bytes by shifting, lowest first, so the result does not depend on the host's byte
// order: 460 (0x1CC) becomes CC 01 00 00. The unsigned copy keeps the shifts free of sign
// extension.
void PutLe32(std::string& out, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void PutLe16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

// Keeps at most size - 1 bytes of text, so the fixed-width field ends in at least one NUL; shorter
// text is padded with NULs.
void PutField(std::string& out, const std::string& text, size_t size) {
  std::string field = text.substr(0, size - 1);
  field.resize(size, '\0');
  out += field;
}

// Counts only what CountAndDrop receives; lines taken by Capture are not added.
uint64_t g_loggedLines = 0;
// Set only while CaptureLines runs, and points at that function's local vector.
std::vector<LogLine>* g_captured = nullptr;

void CountAndDrop(const struct __android_logger_data*, const char*) { ++g_loggedLines; }

// The literal pieces joined by %d, each '%' of the text doubled.
std::string FormatOf(const LogLine& line) {
  // The literals {"load ", "%"} give "load %d%%", which prints "load 7%" for the number 7. Without
  // the doubling, a '%' of the text would be read as a conversion and consume an argument.
  std::string format;
  for (size_t i = 0; i < line.literals.size(); ++i) {
    if (i > 0) format += "%d";
    for (char c : line.literals[i]) format += c == '%' ? std::string("%%") : std::string(1, c);
  }
  return format;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether c may stand next to a number that the library formatted with %d:
// digits inside a name or a path ("kvril-bench-a1B2", "Ltd.") are text.
bool BoundsNumber(char c) {
  // A minus sign passes, so "-95" splits into a literal ending in '-' and the number 95; numbers
  // are therefore never negative.
  return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '/' || c == '.');
}

// Splits text into the runs of decimal digits and the pieces around them.
}  // namespace

// Walks the text once, moving each accepted digit run to numbers and everything else to literals.
// "rsrp=-95, n=007" gives the number 95 between the literals "rsrp=-" and ", n=007": the leading
// zero keeps 007 as text, since %d would print it back as 7.
LogLine SplitLine(int priority, const std::string& text) {
  LogLine line = {priority, text, {""}, {}, ""};
  for (size_t i = 0; i < text.size();) {
    // The scan stops after ten digits, as many as INT_MAX has, so value cannot overflow. An
    // eleventh digit then stands at end and fails the boundary test, and a ten-digit run such as
    // 2147483648 fails the INT_MAX test.
    size_t end = i;
    long long value = 0;
    while (end < text.size() && IsDigit(text[end]) && end - i < 10) value = value * 10 + (text[end++] - '0');
    // "%d" writes no leading zero, and no digit run starts inside another.
    bool number = end > i && value <= INT_MAX && !(text[i] == '0' && end - i > 1) &&
                  (i == 0 || (BoundsNumber(text[i - 1]) && !IsDigit(text[i - 1]))) &&
                  (end == text.size() || (BoundsNumber(text[end]) && !IsDigit(text[end])));
    // Only one character moves on. If it was a digit, the next digit fails the test on its
    // predecessor, so the whole rejected run ends up as text.
    if (!number) {
      line.literals.back() += text[i++];
      continue;
    }
    line.numbers.push_back(static_cast<int>(value));
    // Opens the piece after the number, empty if the text ends here, which keeps literals one
    // longer than numbers.
    line.literals.emplace_back();
    i = end;
  }
  line.format = FormatOf(line);
  return line;
}

namespace {

void Capture(const struct __android_logger_data* data, const char* message) {
  g_captured->push_back(SplitLine(data->priority, message));
}

// Formats are made from captured lines, so they cannot be literals.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// Writes a line of the shape of line (its priority, format and literals)
// with the numbers at n, as many as line has.
void WriteLine(const LogLine& line, const int* n) {
  const char* f = line.format.c_str();
  const int p = line.priority;
  // A variadic call has its argument count fixed at compile time, so each count needs a case of
  // its own.
  switch (line.numbers.size()) {
    case 0: __android_log_buf_print(LOG_ID_RADIO, p, nullptr, f); return;
    case 1: __android_log_buf_print(LOG_ID_RADIO, p, nullptr, f, n[0]); return;
    case 2: __android_log_buf_print(LOG_ID_RADIO, p, nullptr, f, n[0], n[1]); return;
    case 3: __android_log_buf_print(LOG_ID_RADIO, p, nullptr, f, n[0], n[1], n[2]); return;
    case 4: __android_log_buf_print(LOG_ID_RADIO, p, nullptr, f, n[0], n[1], n[2], n[3]); return;
    case 5: __android_log_buf_print(LOG_ID_RADIO, p, nullptr, f, n[0], n[1], n[2], n[3], n[4]); return;
    case 6: __android_log_buf_print(LOG_ID_RADIO, p, nullptr, f, n[0], n[1], n[2], n[3], n[4], n[5]); return;
    default: break;
  }
  char text[4096];
  char* out = text;
  // Holds back one byte for the terminator. Both to_chars and the copy stop at end, so a line of
  // more than 4095 characters is cut; a number that does not fit leaves out at end and no room for
  // later pieces.
  char* const end = text + sizeof(text) - 1;
  for (size_t i = 0; i < line.literals.size(); ++i) {
    if (i > 0) out = std::to_chars(out, end, n[i - 1]).ptr;
    size_t room = static_cast<size_t>(end - out);
    size_t len = std::min(room, line.literals[i].size());
    std::memcpy(out, line.literals[i].data(), len);
    out += len;
  }
  *out = '\0';
  // The text is already complete, so it goes in as an argument, where a '%' in it is not taken for
  // a conversion.
  __android_log_buf_print(LOG_ID_RADIO, p, nullptr, "%s", text);
}
#pragma GCC diagnostic pop

}  // namespace

void UseDeviceLogging() {
  __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
  __android_log_set_logger(CountAndDrop);
}

uint64_t LoggedLines() { return g_loggedLines; }

// Capture dereferences g_captured without a check, so the pointer is set before the logger is
// installed. Calls must not nest: the inner one would restore the counting logger, and the outer
// one would receive nothing further.
std::vector<LogLine> CaptureLines(void (*call)(void*), void* context) {
  std::vector<LogLine> lines;
  g_captured = &lines;
  __android_log_set_logger(Capture);
  call(context);
  g_captured = nullptr;
  UseDeviceLogging();
  return lines;
}

void WriteLines(const std::vector<LogLine>& lines) {
  for (const LogLine& line : lines) WriteLine(line, line.numbers.data());
}

namespace {

// Whether write hands liblog exactly the texts of lines.
bool WritesExactly(const std::vector<LogLine>& lines, const std::function<void()>& write) {
  // The first capture has ended by now, so this one can install its own vector. The lambda is
  // needed because write is const and its address would not convert to the void* context.
  std::vector<LogLine> again = CaptureLines([&] { write(); });
  if (again.size() != lines.size()) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (again[i].priority != lines[i].priority || again[i].text != lines[i].text) return false;
  }
  return true;
}

}  // namespace

bool ReplaysExactly(const std::vector<LogLine>& lines) {
  return WritesExactly(lines, [&] { WriteLines(lines); });
}

// Gives each new pair of priority and format the next index in shapes_. The lines "a 1", "a 22"
// and "b 3" of one priority give two shapes, the numbers {1, 22, 3} and the entries {0, 0}, {0,
// 1}, {1, 2}.
PackedLines::PackedLines(const std::vector<LogLine>& lines) {
  std::map<std::pair<int, std::string>, uint32_t> shapeOf;
  for (const LogLine& line : lines) {
    auto found = shapeOf.try_emplace({line.priority, line.format}, static_cast<uint32_t>(shapes_.size()));
    if (found.second) shapes_.push_back(line);
    // Must come before the insert below, while the size of numbers_ is still the index of this
    // line's first number.
    entries_.push_back({found.first->second, static_cast<uint32_t>(numbers_.size())});
    numbers_.insert(numbers_.end(), line.numbers.begin(), line.numbers.end());
  }
}

// WriteLine takes the count of numbers from the shape. This fits each entry because equal formats
// hold equally many %d: a '%' from the text is doubled and cannot pass for one.
void PackedLines::Write() const {
  for (const Entry& e : entries_) WriteLine(shapes_[e.shape], numbers_.data() + e.first);
}

bool PackedLines::ReplaysExactly(const std::vector<LogLine>& lines) const {
  return WritesExactly(lines, [this] { Write(); });
}

namespace {

// The root's path, in storage that outlives every exit handler.
char g_rootPath[] = "/tmp/kvril-bench-XXXXXX";

// Runs as an exit handler, where an escaping exception would end in std::terminate, so the
// overload that reports through an error code is used.
void RemoveRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(g_rootPath, ignored);
}

}  // namespace

const std::string& Root() {
  static const std::string root = [] {
    if (mkdtemp(g_rootPath) == nullptr) throw std::runtime_error("mkdtemp");
    // Registered before the static string is complete, so at exit the string is destroyed first
    // and RemoveRoot runs later. That is why RemoveRoot reads the character array, which mkdtemp
    // has filled in place, and not the string.
    std::atexit(RemoveRoot);
    return std::string(g_rootPath);
  }();
  return root;
}

void UseDevice(const std::string& device) {
  std::string dir = Root() + "/" + device;
  std::filesystem::create_directories(dir + "/cellular_cloud");
  std::filesystem::create_directories(dir + "/cfg");
  // The last argument makes setenv replace an earlier value, so a later call switches the whole
  // process to another device.
  setenv("KVRIL_CUST_ROOT", dir.c_str(), 1);
  setenv("KVRIL_CFG_DIRS", (dir + "/cfg").c_str(), 1);
}

std::string Write(const std::string& rel, const std::string& content) {
  std::string path = Root() + "/" + rel;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A failed open also sets the stream's error state, so this check covers it as well as a failed
  // write.
  if (!out) throw std::runtime_error("write " + path);
  return path;
}

// Returns 0 both for an empty file and for one that stat cannot reach.
size_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

size_t PlainRead(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  void* buf = std::malloc(static_cast<size_t>(size));
  size_t read = std::fread(buf, 1, static_cast<size_t>(size), f);
  std::free(buf);
  std::fclose(f);
  return read;
}

std::vector<OnsRecord> OnsRecords(size_t count) {
  std::vector<OnsRecord> records;
  records.reserve(count);
  // Distinct codes: MCC 200-799 with 3-digit MNCs, in a shuffled order, as in
  // a real database that is not sorted.
  std::vector<std::pair<int, int>> codes;
  // Both loops stop once count codes exist. The ranges hold 600 x 100 = 60,000 distinct pairs, so
  // a larger count returns only that many records.
  for (int mcc = 200; mcc < 800 && codes.size() < count; ++mcc) {
    for (int mnc = 0; mnc < 100 && codes.size() < count; ++mnc) codes.emplace_back(mcc, mnc);
  }
  std::mt19937 rng(20261222);
  std::shuffle(codes.begin(), codes.end(), rng);
  for (const auto& [mcc, mnc] : codes) {
    std::string brand = "Operator " + std::to_string(mcc) + "-" + std::to_string(mnc);
    records.push_back({mcc, mnc, brand, brand + " Mobile Telecommunications Ltd."});
  }
  return records;
}

std::string OnsBytes(const std::vector<OnsRecord>& records) {
  std::string out;
  // A record takes 4 + 4 + 128 + 128 = 264 bytes, so the string is allocated once.
  out.reserve(records.size() * 264);
  for (const OnsRecord& r : records) {
    PutLe32(out, r.mcc);
    PutLe32(out, r.mnc);
    PutField(out, r.shortName, 128);
    PutField(out, r.longName, 128);
  }
  return out;
}

// Pads both parts with zeros, so 460 and 1 give "46001".
std::string OnsCode(const OnsRecord& record) {
  char code[16];
  std::snprintf(code, sizeof(code), "%03d%02d", record.mcc, record.mnc);
  return code;
}

// The digit put before the index tells the branches apart. For parameter 7 the outermost default
// is 7, while prism 13.1.0 with product KV-N20 and vendor open_eu holds 57.
std::string ChipsetXml(size_t params) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<chipset>\n  <ParaList>\n";
  for (size_t i = 0; i < params; ++i) {
    std::string n = std::to_string(i);
    xml += "    <param group=\"modem_param_" + n + "\">\n";
    xml += "      <prism group=\"default\">" + n + "</prism>\n";
    xml += "      <prism group=\"12.0.0,12.1.0\">\n";
    xml += "        <product group=\"default\">1" + n + "</product>\n";
    xml += "      </prism>\n";
    xml += "      <prism group=\"13.0.0,13.1.0,14.0.0\">\n";
    xml += "        <product group=\"default\">2" + n + "</product>\n";
    xml += "        <product group=\"KV-N10,KV-N20,KV-N20P\">\n";
    xml += "          <vendor group=\"default\">3" + n + "</vendor>\n";
    xml += "          <vendor group=\"cmcc_cn,ct_cn,cu_cn\">4" + n + "</vendor>\n";
    xml += "          <vendor group=\"open_eu,open_la,open_ru\">5" + n + "</vendor>\n";
    xml += "        </product>\n";
    xml += "        <product group=\"KV-T30,KV-T30P\">6" + n + "</product>\n";
    xml += "      </prism>\n";
    xml += "    </param>\n";
  }
  return xml + "  </ParaList>\n</chipset>\n";
}

std::string FeatureXml(size_t items) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ril_feature_config>\n";
  xml += "  <config switch=\"1\" timer=\"5\">\n    <failcause>\n";
  for (size_t i = 0; i < items; ++i) xml += "      <item cause=\"" + std::to_string(500 + i) + "\"/>\n";
  xml += "    </failcause>\n    <plmnlist>\n";
  for (size_t i = 0; i < items; ++i) xml += "      <item plmn=\"" + std::to_string(46000 + i) + "\"/>\n";
  xml += "    </plmnlist>\n  </config>\n";
  xml += "  <signalSmooth signalSmoothSwitch=\"1\">\n";
  xml += "    <item smoothQueueSize=\"8\"/>\n    <item quickAscendCriteria=\"3\"/>\n";
  xml += "    <item quickDescendCriteria=\"-5\"/>\n    <item quickDescendMaxNum=\"6\"/>\n";
  xml += "    <item GoodSignalThresh=\"105\"/>\n  </signalSmooth>\n";
  xml += "  <smsRetry smsRetrySwitch=\"1\">\n";
  // Groups of four keep this list about as long as the others: 10 items give 2 causes with 8
  // codes, and fewer than 4 items give none. Cause 1 holds 732104 to 732107.
  for (size_t i = 0; i < items / 4; ++i) {
    xml += "    <failcause code=\"" + std::to_string(i) + "\">\n      <plmnlist>\n";
    for (int j = 0; j < 4; ++j) xml += "        <item plmn=\"" + std::to_string(732100 + 4 * i + j) + "\"/>\n";
    xml += "      </plmnlist>\n    </failcause>\n";
  }
  xml += "  </smsRetry>\n  <fusioncall fusioncall_switch=\"1\"/>\n";
  xml += "  <FacNotSuppAsNoNwFeature FacNotSuppAsNoNwFeatureSwitch=\"1\">\n    <plmnlist>\n";
  for (size_t i = 0; i < items; ++i) xml += "      <item plmn=\"" + std::to_string(740000 + i) + "\"/>\n";
  xml += "    </plmnlist>\n  </FacNotSuppAsNoNwFeature>\n";
  xml += "  <forceUssdOnePopFeature forceUssdOnePopFeatureSwitch=\"1\">\n    <plmnlist>\n";
  for (size_t i = 0; i < items; ++i) xml += "      <item plmn=\"" + std::to_string(21400 + i) + "\"/>\n";
  xml += "    </plmnlist>\n  </forceUssdOnePopFeature>\n</ril_feature_config>\n";
  return xml;
}

std::string BandXml(size_t rows) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<bandInfo>\n  <bandInfoList>\n";
  for (size_t i = 0; i < rows; ++i) {
    // Band numbers repeat after 90 rows while the ranges go on without overlap: row 0 is band 1
    // with 0 to 99, row 90 is band 1 again with 9000 to 9099.
    int band = static_cast<int>(i % 90) + 1;
    int low = static_cast<int>(i) * 100;
    xml += "    <item band=\"" + std::to_string(band) + "\" minDownlink=\"" + std::to_string(low) +
           "\" maxDownlink=\"" + std::to_string(low + 99) + "\"/>\n";
  }
  return xml + "  </bandInfoList>\n</bandInfo>\n";
}

std::string PhyComCfgBytes(size_t records) {
  std::string out;
  out.push_back(static_cast<char>(0xF2));  // version: bitmap keys
  out.push_back(0x01);                     // header tag
  PutLe16(out, 0x000D);                    // header length
  for (size_t i = 0; i < records; ++i) {
    // Record 25 carries "AT^ANTLOCK=1,25" and "AT^TXPOWER=1", as the power wraps at 24.
    const std::string cmds[2] = {"AT^ANTLOCK=1," + std::to_string(i), "AT^TXPOWER=" + std::to_string(i % 24)};
    out.push_back(0x04);  // device state, bitmap form
    // The length counts only what follows it: one byte for the number of commands and two for the
    // state.
    PutLe16(out, 3);
    // Must equal the number of entries in cmds, which are written right after this item.
    out.push_back(2);     // cmdNum
    // Only the low 16 bits are kept, so states are distinct for up to 65,536 records.
    PutLe16(out, static_cast<uint16_t>(i));
    for (const std::string& cmd : cmds) {
      out.push_back(0x03);  // command item
      PutLe16(out, static_cast<uint16_t>(cmd.size()));
      out += cmd;
    }
  }
  return out;
}

std::vector<KvrRilSignalStrength> Drive(size_t count) {
  // With a fixed seed the sequence depends on the order of the draws: event, LTE step, NR step.
  // Another draw, or a changed order, gives a different drive.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> step(-3, 3);
  std::uniform_int_distribution<int> event(0, 99);
  std::vector<KvrRilSignalStrength> out(count);
  int lte = 95;
  int nr = 100;
  for (size_t i = 0; i < count; ++i) {
    int e = event(rng);
    // Events 0 and 1, one in a hundred each on average, shift the walk by 12 up or down; the clamp
    // keeps it within 60 to 140.
    lte = std::min(140, std::max(60, lte + step(rng) + (e == 0 ? 12 : 0) - (e == 1 ? 12 : 0)));
    nr = std::min(140, std::max(60, nr + step(rng)));
    // Blocks of 200 samples: 0 to 399 have NR, 400 to 599 do not, and 600 starts the pattern
    // again.
    bool nrPresent = (i / 200) % 3 != 2;
    bool dropout = e == 2;
    // INT_MAX marks an absent value. A dropout hides both values for one sample but leaves lte and
    // nr untouched, so the walk resumes where it was.
    out[i] = {dropout ? INT_MAX : lte, nrPresent && !dropout ? nr : INT_MAX, false, 0};
  }
  return out;
}


}  // namespace kvbench
