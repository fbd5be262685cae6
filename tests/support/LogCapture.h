// Captures every line the library logs, through liblog's logger hook.
//
// Construct one per test: it lowers the minimum priority so that debug lines
// are kept, and restores liblog's stderr logger when destroyed.
#ifndef KVRIL_TESTS_SUPPORT_LOGCAPTURE_H
#define KVRIL_TESTS_SUPPORT_LOGCAPTURE_H

#include <string>
#include <vector>

namespace kvtest {

struct LogLine {
  int bufferId;
  int priority;
  std::string tag;
  std::string text;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const;
  std::vector<std::string> Texts() const;
  // Number of lines whose text equals `text` exactly, at `priority`.
  int Count(int priority, const std::string& text) const;
  bool Has(int priority, const std::string& text) const { return Count(priority, text) > 0; }
  // True when some line contains `fragment`.
  bool HasFragment(const std::string& fragment) const;
  void Clear();
};

// Formats like printf, for building expected log texts.
std::string Fmt(const char* format, ...) __attribute__((__format__(printf, 1, 2)));

}  // namespace kvtest

#endif  // KVRIL_TESTS_SUPPORT_LOGCAPTURE_H
