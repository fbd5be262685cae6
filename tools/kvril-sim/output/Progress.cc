/*
 * Counts the items of a run and writes its state to stderr at a limited rate. Step counts an item
 * and decides by the clock whether Show is due; Show works out share and time left and draws them
 * as a bar or a line.
 */
#include "Progress.h"

#include <cstdio>

#include "Text.h"

namespace kvsim {
namespace {

// A terminal is redrawn often enough to look alive; a log gets a line now
// and then, not one per item.
constexpr std::chrono::milliseconds kTerminalEvery{100};
constexpr std::chrono::seconds kLineEvery{5};

// Rounds to whole seconds first, so 59.6 gives "1:00" and not "0:60"; 3725 gives "1:02:05".
std::string Duration(double seconds) {
  long s = static_cast<long>(seconds + 0.5);
  return s >= 3600 ? Format("%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60) : Format("%ld:%02ld", s / 60, s % 60);
}

}  // namespace

Progress::Progress(const std::string& what, const std::string& items, uint64_t total, bool terminal)
    : what_(what), items_(items), total_(total), terminal_(terminal), start_(Clock::now()), shown_(start_) {}

void Progress::Step() {
  ++done_;
  Clock::time_point now = Clock::now();
  if (done_ == total_) {
    if (terminal_) Show(now);  // the bar ends full; a log needs no last line
    return;
  }
  Clock::duration every = terminal_ ? Clock::duration(kTerminalEvery) : Clock::duration(kLineEvery);
  // The first drawing also waits a full interval, since shown_ begins at the start time.
  if (now - shown_ >= every) Show(now);
}

void Progress::Show(Clock::time_point now) {
  shown_ = now;
  double elapsed = std::chrono::duration<double>(now - start_).count();
  // Takes the pace so far as constant: 30 of 120 items in 10 s leave 90 items, or 30 s.
  double left = done_ == 0 ? 0 : elapsed * static_cast<double>(total_ - done_) / static_cast<double>(done_);
  double share = total_ == 0 ? 1 : static_cast<double>(done_) / static_cast<double>(total_);
  std::string counts = Format("%llu/%llu %s", static_cast<unsigned long long>(done_),
                              static_cast<unsigned long long>(total_), items_.c_str());
  std::string times = Duration(elapsed) + " elapsed, about " + Duration(left) + " left";
  if (terminal_) {
    constexpr size_t kBar = 40;
    // Cut down to whole characters, so the bar is full only when the share reaches 1.
    std::string bar(static_cast<size_t>(share * kBar), '#');
    bar.resize(kBar, '.');
    std::fprintf(stderr, "\r%s [%s] %s, %s%s", what_.c_str(), bar.c_str(), counts.c_str(), times.c_str(),
                 done_ == total_ ? "\n" : "");
  } else {
    std::fprintf(stderr, "%s: %s (%.0f%%), %s\n", what_.c_str(), counts.c_str(), share * 100, times.c_str());
  }
  std::fflush(stderr);
}

}  // namespace kvsim
