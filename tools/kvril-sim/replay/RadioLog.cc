/*
 * Collects the library's log lines in one process-wide store. AttachRadioLog installs a logger
 * function that either appends each line to the store or discards it, and TakeRadioLog empties the
 * store into the caller's hands, so each line is handed out once.
 */
#include "RadioLog.h"

#include <android/log.h>

namespace kvsim {
namespace {

std::vector<LogLine>& Captured() {
  static std::vector<LogLine> lines;
  return lines;
}

void Keep(const struct __android_logger_data* data, const char* message) {
  // A null message is kept as an empty line with its priority.
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  Captured().push_back(LogLine{data->priority, text});
}

void Drop(const struct __android_logger_data*, const char*) {}

}  // namespace

void AttachRadioLog(const Library& library, RadioLogMode mode) {
  auto setMinimum = library.Function<int (*)(int)>("__android_log_set_minimum_priority");
  auto setLogger = library.Function<void (*)(__android_logger_function)>("__android_log_set_logger");
  setMinimum(mode == RadioLogMode::kSilent ? ANDROID_LOG_SILENT : ANDROID_LOG_DEBUG);
  setLogger(mode == RadioLogMode::kKeep ? Keep : Drop);
}

std::vector<LogLine> TakeRadioLog() {
  std::vector<LogLine> lines;
  lines.swap(Captured());
  return lines;
}

}  // namespace kvsim
