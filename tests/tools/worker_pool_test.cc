// The worker pool: every task once, the same workers for every run,
// failures of every kind stop and reap every worker before the error is
// seen, and no worker holds another's pipes.
#include "WorkerPool.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <set>
#include <stdexcept>

#include "Error.h"

namespace kvsim {
namespace {

constexpr uint64_t kTasks = 40;

// Tasks 0..kTasks-1, each with its number as its data; the results are
// kept by task.
struct Counting {
  uint64_t next = 0;
  std::map<uint64_t, std::string> results;
  WorkerPool::Next Next() {
    return [this](uint64_t* task, std::string* data) {
      if (next == kTasks) return false;
      *data = std::to_string(next);
      *task = next++;
      return true;
    };
  }
  WorkerPool::Done Done() {
    return [this](uint64_t task, const std::string& result) {
      EXPECT_TRUE(results.emplace(task, result).second) << "task " << task << " came back twice";
    };
  }
  // A pool of `workers` running every task once, then closed.
  void RunAll(int workers, const std::function<std::string(uint64_t)>& run) {
    WorkerPool pool(workers, [run](uint64_t task, const std::string&) { return run(task); }, "candidate");
    pool.Run(Next(), Done());
    pool.Close();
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
  WorkerPool pool(
      4, [](uint64_t task, const std::string& data) { return std::to_string(task * std::stoull(data)); }, "candidate");
  pool.Run(c.Next(), c.Done());
  pool.Close();
  ASSERT_EQ(c.results.size(), kTasks);
  for (uint64_t t = 0; t < kTasks; ++t) EXPECT_EQ(c.results[t], std::to_string(t * t));
  ExpectNoChildLeft();
}

// Forked once: the runs after the first are served by the same processes.
TEST(WorkerPool, EveryRunHasTheSameWorkers) {
  WorkerPool pool(3, [](uint64_t, const std::string&) { return std::to_string(getpid()); }, "candidate");
  std::set<std::string> pids[2];
  for (std::set<std::string>& run : pids) {
    Counting c;
    pool.Run(c.Next(), [&](uint64_t, const std::string& pid) { run.insert(pid); });
  }
  pool.Close();
  EXPECT_LE(pids[0].size(), 3u);
  EXPECT_FALSE(pids[0].count(std::to_string(getpid())));
  for (const std::string& pid : pids[1]) EXPECT_TRUE(pids[0].count(pid)) << pid << " is new in the second run";
  ExpectNoChildLeft();
}

// A worker that held the pipes of those forked before it would show more
// descriptors than the first one.
TEST(WorkerPool, WorkersHoldOnlyTheirOwnPipes) {
  Counting c;
  c.RunAll(6, [](uint64_t) { return std::to_string(OpenDescriptors()); });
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
      c.RunAll(3, f.run);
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
  WorkerPool pool(3, [](uint64_t, const std::string&) { return std::string("x"); }, "candidate");
  EXPECT_THROW(pool.Run(c.Next(),
                        [](uint64_t task, const std::string&) {
                          if (task >= 3) throw ToolError("cannot write");
                        }),
               ToolError);
  ExpectNoChildLeft();
}

}  // namespace
}  // namespace kvsim
