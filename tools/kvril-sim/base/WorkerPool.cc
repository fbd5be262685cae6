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
#include <vector>

#include "Error.h"

namespace kvsim {
namespace {

// Tasks a worker holds at once, so that it never waits for the parent
// between two.
constexpr int kQueueDepth = 2;

struct ResultHeader {
  uint64_t task;
  uint32_t failed;
  uint32_t length;
};
static_assert(sizeof(ResultHeader) + kMaxResultBytes <= PIPE_BUF, "a result goes through a pipe in one piece");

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

// The worker's loop: a task number in, its result out, until the parent
// closes the task pipe; then gone without the parent's exit handlers or
// buffers.
[[noreturn]] void WorkerMain(int tasks, int results, const PoolWork& work) {
  std::signal(SIGPIPE, SIG_DFL);
  uint64_t task = 0;
  while (ReadFull(tasks, &task, sizeof(task))) {
    ResultHeader header{task, 0, 0};
    std::string body;
    try {
      body = work.run(task);
      if (body.size() > kMaxResultBytes) throw ToolError("a result of " + std::to_string(body.size()) + " bytes");
    } catch (const std::exception& e) {
      header.failed = 1;
      body = e.what();
      body.resize(std::min(body.size(), kMaxResultBytes));
    }
    header.length = static_cast<uint32_t>(body.size());
    char message[sizeof(ResultHeader) + kMaxResultBytes];
    std::memcpy(message, &header, sizeof(header));
    std::memcpy(message + sizeof(header), body.data(), body.size());
    if (!WriteFull(results, message, sizeof(header) + body.size()) || header.failed != 0) _exit(3);
  }
  _exit(0);
}

struct Worker {
  pid_t pid = -1;
  int tasks = -1;    // the parent's end
  int results = -1;  // the parent's end
  int pending = 0;
};

std::string Ended(int status) {
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    return "was killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
  }
  return "exited with status " + std::to_string(WEXITSTATUS(status));
}

class Pool {
 public:
  explicit Pool(const PoolWork& work) : work_(work) {}
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() { Stop(true); }

  void Start(int count) {
    std::cout.flush();
    std::fflush(nullptr);
    for (int i = 0; i < count; ++i) StartOne();
  }

  // Hands out tasks, takes results, until every task is done.
  void Run() {
    for (Worker& w : workers_) Feed(w);
    for (;;) {
      std::vector<pollfd> fds;
      std::vector<Worker*> owners;
      for (Worker& w : workers_) {
        if (w.pending == 0) continue;
        fds.push_back(pollfd{w.results, POLLIN, 0});
        owners.push_back(&w);
      }
      if (fds.empty()) break;
      if (poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        throw ToolError(std::string("waiting for the workers: ") + std::strerror(errno));
      }
      for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents != 0) TakeResult(*owners[i]);
      }
    }
    Stop(false);
  }

 private:
  void StartOne() {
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
      // The other workers' pipes stay theirs: a worker holding another's
      // task pipe open would keep that one from ever seeing its end.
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

  void Feed(Worker& w) {
    uint64_t task = 0;
    while (w.pending < kQueueDepth && work_.next(&task)) {
      if (!WriteFull(w.tasks, &task, sizeof(task))) Lost(w);
      ++w.pending;
    }
  }

  void TakeResult(Worker& w) {
    ResultHeader header{};
    if (!ReadFull(w.results, &header, sizeof(header))) Lost(w);
    std::string body(header.length, '\0');
    if (header.length > kMaxResultBytes || !ReadFull(w.results, body.data(), body.size())) Lost(w);
    if (header.failed != 0) throw ToolError(work_.noun + " " + std::to_string(header.task) + ": " + body);
    --w.pending;
    work_.done(header.task, body);
    Feed(w);
  }

  // A worker that ended with tasks of its own unfinished. What it sent
  // before it ended is read first: a task's failure is the better message.
  [[noreturn]] void Lost(Worker& w) {
    ResultHeader header{};
    char body[kMaxResultBytes];
    while (ReadFull(w.results, &header, sizeof(header)) && header.length <= kMaxResultBytes &&
           ReadFull(w.results, body, header.length)) {
      if (header.failed != 0)
        throw ToolError(work_.noun + " " + std::to_string(header.task) + ": " + std::string(body, header.length));
    }
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    w.pid = -1;
    throw ToolError("a worker process " + Ended(status) + " before it finished its " + work_.noun);
  }

  // Closes every pipe and reaps every worker: killed first when the run
  // failed, else each ends at the end of its task pipe.
  void Stop(bool kill) {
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

  const PoolWork& work_;
  std::vector<Worker> workers_;
};

// A worker that has gone makes writes to its pipe fail rather than end
// this process.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() { previous_ = std::signal(SIGPIPE, SIG_IGN); }
  ~IgnoreSigpipe() { std::signal(SIGPIPE, previous_); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  void (*previous_)(int);
};

}  // namespace

void RunWorkers(int workers, const PoolWork& work) {
  IgnoreSigpipe ignore;
  Pool pool(work);
  pool.Start(workers);
  pool.Run();
}

}  // namespace kvsim
