#include "WorkerPool.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "Error.h"

namespace kvsim {
namespace {

// Tasks a worker holds at once, so that it never waits for the caller
// between two.
constexpr int kQueueDepth = 2;

struct TaskHeader {
  uint64_t task;
  uint32_t length;
  uint32_t unused;
};
struct ResultHeader {
  uint64_t task;
  uint32_t failed;
  uint32_t length;
};
static_assert(sizeof(ResultHeader) + kMaxResultBytes <= PIPE_BUF, "a result goes through a pipe in one piece");
static_assert(sizeof(TaskHeader) + kMaxTaskBytes <= PIPE_BUF, "a task goes through a pipe in one piece");

// False at the end of the pipe (or on an error) before `size` bytes.
bool ReadFull(int fd, void* data, size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteFull(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t put = write(fd, at, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

// A header and its body in one write.
template <typename Header>
bool WriteMessage(int fd, const Header& header, const std::string& body) {
  char message[sizeof(Header) + kMaxResultBytes];
  std::memcpy(message, &header, sizeof(header));
  std::memcpy(message + sizeof(header), body.data(), body.size());
  return WriteFull(fd, message, sizeof(header) + body.size());
}

// The worker's loop: a task in, its result out, until the caller closes the
// task pipe; then gone without the caller's exit handlers or buffers.
[[noreturn]] void WorkerMain(int tasks, int results, const WorkerPool::Work& work) {
  std::signal(SIGPIPE, SIG_DFL);
  TaskHeader task{};
  std::string data;
  while (ReadFull(tasks, &task, sizeof(task))) {
    data.resize(task.length);
    if (task.length > kMaxTaskBytes || !ReadFull(tasks, data.data(), data.size())) _exit(3);
    ResultHeader header{task.task, 0, 0};
    std::string body;
    try {
      body = work(task.task, data);
      if (body.size() > kMaxResultBytes) throw ToolError("a result of " + std::to_string(body.size()) + " bytes");
    } catch (const std::exception& e) {
      header.failed = 1;
      body = e.what();
      body.resize(std::min(body.size(), kMaxResultBytes));
    }
    header.length = static_cast<uint32_t>(body.size());
    if (!WriteMessage(results, header, body) || header.failed != 0) _exit(3);
  }
  _exit(0);
}

std::string Ended(int status) {
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    return "was killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
  }
  return "exited with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

WorkerPool::WorkerPool(int workers, const Work& work, std::string noun) : work_(work), noun_(std::move(noun)) {
  // A worker that has gone makes writes to its pipe fail rather than end
  // this process.
  sigpipe_ = std::signal(SIGPIPE, SIG_IGN);
  std::cout.flush();
  std::fflush(nullptr);
  try {
    for (int i = 0; i < workers; ++i) StartOne();
  } catch (...) {
    Stop(true);
    std::signal(SIGPIPE, sigpipe_);
    throw;
  }
}

WorkerPool::~WorkerPool() {
  try {
    Stop(true);
  } catch (const std::exception&) {
    // Every worker is reaped; how one ended no longer matters.
  }
  std::signal(SIGPIPE, sigpipe_);
}

void WorkerPool::Run(const Next& next, const Done& done) {
  if (workers_.empty()) throw ToolError("no worker process is left to run a " + noun_);
  try {
    for (Worker& w : workers_) Feed(w, next);
    for (;;) {
      std::vector<pollfd> fds;
      std::vector<Worker*> owners;
      for (Worker& w : workers_) {
        if (w.pending == 0) continue;
        fds.push_back(pollfd{w.results, POLLIN, 0});
        owners.push_back(&w);
      }
      if (fds.empty()) return;
      if (poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        throw ToolError(std::string("waiting for the workers: ") + std::strerror(errno));
      }
      for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents != 0) TakeResult(*owners[i], next, done);
      }
    }
  } catch (...) {
    Stop(true);
    throw;
  }
}

void WorkerPool::Close() { Stop(false); }

void WorkerPool::StartOne() {
  int tasks[2], results[2];
  if (pipe(tasks) != 0) throw ToolError(std::string("cannot make a pipe: ") + std::strerror(errno));
  if (pipe(results) != 0) {
    int error = errno;
    close(tasks[0]);
    close(tasks[1]);
    throw ToolError(std::string("cannot make a pipe: ") + std::strerror(error));
  }
  pid_t pid = fork();
  if (pid == 0) {
    // The other workers' pipes stay theirs: a worker holding another's task
    // pipe open would keep that one from ever seeing its end.
    for (const Worker& w : workers_) {
      close(w.tasks);
      close(w.results);
    }
    close(tasks[1]);
    close(results[0]);
    WorkerMain(tasks[0], results[1], work_);
  }
  int error = errno;
  close(tasks[0]);
  close(results[1]);
  if (pid < 0) {
    close(tasks[1]);
    close(results[0]);
    throw ToolError(std::string("cannot start a worker process: ") + std::strerror(error));
  }
  Worker w;
  w.pid = pid;
  w.tasks = tasks[1];
  w.results = results[0];
  workers_.push_back(w);
}

void WorkerPool::Feed(Worker& w, const Next& next) {
  TaskHeader header{};
  std::string data;
  while (w.pending < kQueueDepth && next(&header.task, &data)) {
    if (data.size() > kMaxTaskBytes) throw ToolError(noun_ + " " + std::to_string(header.task) + ": too large a task");
    header.length = static_cast<uint32_t>(data.size());
    if (!WriteMessage(w.tasks, header, data)) Lost(w);
    ++w.pending;
    data.clear();
  }
}

void WorkerPool::TakeResult(Worker& w, const Next& next, const Done& done) {
  ResultHeader header{};
  if (!ReadFull(w.results, &header, sizeof(header))) Lost(w);
  std::string body(header.length, '\0');
  if (header.length > kMaxResultBytes || !ReadFull(w.results, body.data(), body.size())) Lost(w);
  if (header.failed != 0) throw ToolError(noun_ + " " + std::to_string(header.task) + ": " + body);
  --w.pending;
  done(header.task, body);
  Feed(w, next);
}

// A worker that ended with tasks of its own unfinished. What it sent before
// it ended is read first: a task's failure is the better message.
void WorkerPool::Lost(Worker& w) {
  ResultHeader header{};
  char body[kMaxResultBytes];
  while (ReadFull(w.results, &header, sizeof(header)) && header.length <= kMaxResultBytes &&
         ReadFull(w.results, body, header.length)) {
    if (header.failed != 0)
      throw ToolError(noun_ + " " + std::to_string(header.task) + ": " + std::string(body, header.length));
  }
  int status = 0;
  while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
  }
  w.pid = -1;
  throw ToolError("a worker process " + Ended(status) + " before it finished its " + noun_);
}

// Closes every pipe and reaps every worker: killed first when a run failed,
// else each ends at the end of its task pipe.
void WorkerPool::Stop(bool kill) {
  for (Worker& w : workers_) {
    if (kill && w.pid > 0) ::kill(w.pid, SIGKILL);
    close(w.tasks);
  }
  std::string failure;
  for (Worker& w : workers_) {
    int status = 0;
    if (w.pid > 0) {
      while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (!kill && !(WIFEXITED(status) && WEXITSTATUS(status) == 0) && failure.empty())
        failure = "a worker process " + Ended(status);
    }
    close(w.results);
  }
  workers_.clear();
  if (!failure.empty()) throw ToolError(failure);
}

}  // namespace kvsim
