// Calls made in a forked child of the benchmark, so that they find the
// library's process-wide state as this process has it, and leave it so. The
// command table is never emptied (nor freed when the library is unloaded),
// so only a process that has not read a command file has it empty, as the
// daemon's one call finds it.
#ifndef KVRIL_BENCH_CHILD_H
#define KVRIL_BENCH_CHILD_H

#include <functional>
#include <vector>

#include "Inputs.h"

namespace kvbench {

// Runs before, call and after in a child; returns the seconds that call
// took, or -1 when before or after returned false or the child failed.
double TimeInChild(const std::function<bool()>& before, const std::function<void()>& call,
                   const std::function<bool()>& after);

// The lines that call writes, captured in a child.
std::vector<LogLine> CaptureLinesInChild(const std::function<void()>& call);

}  // namespace kvbench

#endif  // KVRIL_BENCH_CHILD_H
