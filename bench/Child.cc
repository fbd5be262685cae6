/*
 * Runs a caller's functions in a forked process and brings the outcome back through a pipe as raw
 * bytes: one double for a timing, or a run of headers and texts for log lines. The parent drains
 * the pipe to its end before it waits for the child, so output larger than the pipe's capacity
 * cannot leave the two blocked on each other. The bytes count only when the child exited with 0.
 */
#include "Child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace kvbench {
namespace {

// A write to a pipe may take only part of the data, so the loop resumes after the accepted bytes.
// Size 0 succeeds without a write, as an empty log text needs.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string ReadAll(int fd) {
  std::string out;
  char chunk[4096];
  for (ssize_t n = read(fd, chunk, sizeof(chunk)); n > 0; n = read(fd, chunk, sizeof(chunk))) {
    out.append(chunk, static_cast<size_t>(n));
  }
  return out;
}

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Forks; the child runs work on the write end of a pipe and exits with
// _exit (no exit handlers, no flush of the parent's buffers). Returns what
// the child wrote, and whether it exited with 0.
bool RunInChild(const std::function<bool(int fd)>& work, std::string* written) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // fork copies unflushed stdio buffers, so text pending here could be printed a second time if
  // work flushed in the child.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    _exit(work(fds[1]) ? 0 : 1);
  }
  // read reports the end only when no write end is open, so ReadAll would never return if the
  // parent kept its own.
  close(fds[1]);
  *written = ReadAll(fds[0]);
  close(fds[0]);
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

double TimeInChild(const std::function<bool()>& before, const std::function<void()>& call,
                   const std::function<bool()>& after) {
  std::string written;
  bool ok = RunInChild(
      [&](int fd) {
        if (!before()) return false;
        double start = Now();
        call();
        // Only call lies between the two clock readings; after runs in the same child, so it sees
        // the state that call left.
        double seconds = Now() - start;
        return after() && WriteAll(fd, &seconds, sizeof(seconds));
      },
      &written);
  double seconds = -1;
  if (!ok || written.size() != sizeof(seconds)) return -1;
  std::memcpy(&seconds, written.data(), sizeof(seconds));
  return seconds;
}

std::vector<LogLine> CaptureLinesInChild(const std::function<void()>& call) {
  std::string written;
  // Each line as its priority, its length and its text.
  bool ok = RunInChild(
      [&](int fd) {
        // call is const, so its address cannot become the void* context that CaptureLines passes
        // on; the lambda around it can.
        for (const LogLine& line : CaptureLines([&] { call(); })) {
          int header[2] = {line.priority, static_cast<int>(line.text.size())};
          if (!WriteAll(fd, header, sizeof(header)) || !WriteAll(fd, line.text.data(), line.text.size())) {
            return false;
          }
        }
        return true;
      },
      &written);
  std::vector<LogLine> lines;
  if (!ok) return lines;
  for (size_t pos = 0; pos + 2 * sizeof(int) <= written.size();) {
    int header[2];
    std::memcpy(header, written.data() + pos, sizeof(header));
    pos += sizeof(header);
    lines.push_back(SplitLine(header[0], written.substr(pos, static_cast<size_t>(header[1]))));
    pos += static_cast<size_t>(header[1]);
  }
  return lines;
}

}  // namespace kvbench
