// A pool of worker processes, forked once, for numbered tasks handed out in
// runs. Each worker shares the caller's memory as it was at the fork
// (copy-on-write), takes tasks from a pipe of its own and sends each result
// back on another as soon as it is done, so the caller keeps only what it
// makes of the results, never a queue of them. The same workers serve every
// run until the pool is closed.
//
// Ownership: the pool keeps a copy of its work; what that refers to must
// outlive the pool. The pool owns its processes and pipes: every worker is stopped and
// reaped before Close returns, before a failed Run throws, and by the
// destructor; only its own workers are waited for (never another child of
// the caller).
#ifndef KVRIL_TOOLS_SIM_WORKERPOOL_H
#define KVRIL_TOOLS_SIM_WORKERPOOL_H

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvsim {

// The largest result of one task and the largest task: each goes through a
// pipe in one piece with its header.
inline constexpr size_t kMaxResultBytes = 3072;
inline constexpr size_t kMaxTaskBytes = 256;

class WorkerPool {
 public:
  // Runs in a worker: the result of one task (at most kMaxResultBytes). A
  // std::exception fails the run with its text.
  using Work = std::function<std::string(uint64_t task, const std::string& data)>;
  // The next task to hand out and its data (at most kMaxTaskBytes); false
  // when there is none left.
  using Next = std::function<bool(uint64_t* task, std::string* data)>;
  // Runs in the caller, with each result as it comes back (in no set order).
  using Done = std::function<void(uint64_t task, const std::string& result)>;

  // Forks `workers` processes. `noun` says what a task is, for messages
  // ("candidate"). A pipe or fork that fails stops and reaps those started,
  // then a ToolError says what failed.
  WorkerPool(int workers, const Work& work, std::string noun);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs every task `next` hands out. A task that throws, a worker that
  // ends early or a `done` that throws stops and reaps every worker, after
  // which a ToolError (or what `done` threw) says what failed; the pool
  // then has no worker left.
  void Run(const Next& next, const Done& done);
  // Ends the workers at the end of their task pipes and reaps them; a
  // ToolError for one that did not end well.
  void Close();

 private:
  struct Worker {
    pid_t pid = -1;
    int tasks = -1;    // the caller's end
    int results = -1;  // the caller's end
    int pending = 0;
  };

  void StartOne();
  void Feed(Worker& w, const Next& next);
  void TakeResult(Worker& w, const Next& next, const Done& done);
  [[noreturn]] void Lost(Worker& w);
  void Stop(bool kill);

  Work work_;
  std::string noun_;
  std::vector<Worker> workers_;
  void (*sigpipe_)(int);
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_WORKERPOOL_H
