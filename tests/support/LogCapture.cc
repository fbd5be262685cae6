/*
 * Routes liblog's output into one process-wide list that the LogCapture methods read. The
 * constructor empties the list and installs the hook; the destructor checks the remaining lines
 * against the library's logging rules, then puts the stderr logger back. Since the list is shared,
 * two captures alive at once would clear each other's lines.
 */
#include "LogCapture.h"

#include <android/log.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cerrno>
#include <cstdlib>

namespace kvtest {
namespace {

// Static because liblog's hook is a plain function pointer with no argument to carry an object.
std::vector<LogLine>& Captured() {
  static std::vector<LogLine> lines;
  return lines;
}

void Capture(const struct __android_logger_data* data, const char* message) {
  Captured().push_back(LogLine{data->buffer_id, data->priority, data->tag ? data->tag : "", message});
}

}  // namespace

LogCapture::LogCapture() {
  Captured().clear();
  __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
  __android_log_set_logger(Capture);
}

// Every line of the library goes to the radio buffer, with the process's
// default tag (the library passes none), at debug, info or error priority.
LogCapture::~LogCapture() {
  // Lines dropped by an earlier Clear() are not checked here.
  for (const LogLine& line : Captured()) {
    EXPECT_EQ(line.bufferId, LOG_ID_RADIO) << line.text;
    EXPECT_TRUE(line.priority == ANDROID_LOG_DEBUG || line.priority == ANDROID_LOG_INFO ||
                line.priority == ANDROID_LOG_ERROR)
        << line.priority << " " << line.text;
    EXPECT_EQ(line.tag, program_invocation_short_name) << line.text;
  }
  __android_log_set_logger(__android_log_stderr_logger);
  Captured().clear();
}

// Refers to the live list: later log calls add to it and Clear() empties it.
const std::vector<LogLine>& LogCapture::Lines() const { return Captured(); }

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> texts;
  for (const LogLine& line : Captured()) texts.push_back(line.text);
  return texts;
}

int LogCapture::Count(int priority, const std::string& text) const {
  int n = 0;
  for (const LogLine& line : Captured()) n += (line.priority == priority && line.text == text);
  return n;
}

bool LogCapture::HasFragment(const std::string& fragment) const {
  for (const LogLine& line : Captured()) {
    if (line.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

void LogCapture::Clear() { Captured().clear(); }

std::string Fmt(const char* format, ...) {
  // vsnprintf cuts longer results to 4095 characters plus the terminator.
  char buf[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  return buf;
}

}  // namespace kvtest
