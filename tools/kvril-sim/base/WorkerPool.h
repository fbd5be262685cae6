// A pool of worker processes, forked once, for tasks numbered 0, 1, ...
// Each worker shares the caller's memory as it was at the fork
// (copy-on-write), takes task numbers from a pipe of its own and sends each
// result back on another as soon as it is done, so the parent keeps only
// what it makes of the results, never a queue of them.
//
// Ownership: the callables belong to the caller and are used only during
// RunWorkers. The pool owns its processes and pipes: every worker is
// stopped and reaped before RunWorkers returns or throws, and only its own
// workers are waited for (never another child of the caller).
#ifndef KVRIL_TOOLS_SIM_WORKERPOOL_H
#define KVRIL_TOOLS_SIM_WORKERPOOL_H

#include <cstdint>
#include <functional>
#include <string>

namespace kvsim {

// The largest result of one task: a result and its header go through the
// pipe in one piece.
inline constexpr size_t kMaxResultBytes = 3072;

struct PoolWork {
  // The next task to hand out; false when there is none left.
  std::function<bool(uint64_t* task)> next;
  // Runs in a worker: the result of one task (at most kMaxResultBytes). A
  // std::exception fails the run with its text.
  std::function<std::string(uint64_t task)> run;
  // Runs in the caller, with each result as it comes back (in no set order).
  std::function<void(uint64_t task, const std::string& result)> done;
  // What a task is, for messages ("candidate").
  std::string noun;
};

// Runs every task of `work` in `workers` processes forked by this call. A
// pipe or fork that fails, a task that throws, a worker that ends early or
// a `done` that throws stops and reaps every worker, after which a
// ToolError (or what `done` threw) says what failed.
void RunWorkers(int workers, const PoolWork& work);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_WORKERPOOL_H
