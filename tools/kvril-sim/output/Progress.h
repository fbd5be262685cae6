// The progress of a long run on standard error: on a terminal a bar drawn
// over itself; elsewhere (the log of a batch job) a line every few seconds.
// Both give the time left, estimated from the pace so far.
//
// Ownership: writes to stderr only; holds no resource.
#ifndef KVRIL_TOOLS_SIM_PROGRESS_H
#define KVRIL_TOOLS_SIM_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <string>

namespace kvsim {

class Progress {
 public:
  // `what` names the run ("tune"), `items` what it counts ("candidates").
  Progress(const std::string& what, const std::string& items, uint64_t total, bool terminal);
  // After each item done.
  void Step();

 private:
  using Clock = std::chrono::steady_clock;
  void Show(Clock::time_point now);

  std::string what_, items_;
  uint64_t total_, done_ = 0;
  bool terminal_;
  Clock::time_point start_, shown_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_PROGRESS_H
