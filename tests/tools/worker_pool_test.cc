// The worker pool: every task once, failures of every kind stop and reap
// every worker before the error is seen, and no worker holds another's pipes.
#include "WorkerPool.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <stdexcept>

#include "Error.h"

namespace kvsim {
namespace {

constexpr uint64_t kTasks = 40;

// Tasks 0..kTasks-1; `run` works each, the results are kept by task.
struct Counting {
  uint64_t next = 0;
  std::map<uint64_t, std::string> results;
  PoolWork Work(std::function<std::string(uint64_t)> run) {
    PoolWork work;
    work.next = [this](uint64_t* task) {
      if (next == kTasks) return false;
      *task = next++;
      return true;
    };
    work.run = std::move(run);
    work.done = [this](uint64_t task, const std::string& result) {
      EXPECT_TRUE(results.emplace(task, result).second) << "task " << task << " came back twice";
    };
    work.noun = "candidate";
    return work;
  }
};

// No child of this process is left, running or unreaped.
void ExpectNoChildLeft() {
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

TEST(WorkerPool, EveryTaskOnceWithItsResult) {
  Counting c;
  RunWorkers(4, c.Work([](uint64_t task) { return std::to_string(task * task); }));
  ASSERT_EQ(c.results.size(), kTasks);
  for (uint64_t t = 0; t < kTasks; ++t) EXPECT_EQ(c.results[t], std::to_string(t * t));
  ExpectNoChildLeft();
}

// A worker that held the pipes of those forked before it would show more
// descriptors than the first one.
TEST(WorkerPool, WorkersHoldOnlyTheirOwnPipes) {
  Counting c;
  RunWorkers(6, c.Work([](uint64_t) { return std::to_string(OpenDescriptors()); }));
  ASSERT_EQ(c.results.size(), kTasks);
  for (const auto& r : c.results) EXPECT_EQ(r.second, c.results.begin()->second) << "task " << r.first;
}

struct Failure {
  const char* name;
  std::function<std::string(uint64_t)> run;
  const char* message;
};

TEST(WorkerPool, AnyFailureStopsAndReapsEveryWorker) {
  const Failure failures[] = {
      {"throws", [](uint64_t t) -> std::string {
         if (t == 7) throw std::runtime_error("no such file");
         return "";
       },
       "candidate 7: no such file"},
      {"killed", [](uint64_t t) -> std::string {
         if (t == 7) raise(SIGKILL);
         return "";
       },
       "a worker process was killed by signal 9"},
      {"exits", [](uint64_t t) -> std::string {
         if (t == 7) _exit(0);
         return "";
       },
       "a worker process exited with status 0 before it finished its candidate"},
      {"too large", [](uint64_t t) { return std::string(t == 7 ? kMaxResultBytes + 1 : 1, 'x'); },
       "candidate 7: a result of 3073 bytes"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Counting c;
    try {
      RunWorkers(3, c.Work(f.run));
      ADD_FAILURE() << "no error";
    } catch (const ToolError& e) {
      EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(c.results.count(7), 0u);
    ExpectNoChildLeft();
  }
}

// A failure in the caller's hands (a full disk under the outcomes) stops the
// workers too, and what it threw comes through.
TEST(WorkerPool, FailureOfTheCallerStopsTheWorkers) {
  Counting c;
  PoolWork work = c.Work([](uint64_t) { return std::string("x"); });
  work.done = [](uint64_t task, const std::string&) {
    if (task >= 3) throw ToolError("cannot write");
  };
  EXPECT_THROW(RunWorkers(3, work), ToolError);
  ExpectNoChildLeft();
}

}  // namespace
}  // namespace kvsim
