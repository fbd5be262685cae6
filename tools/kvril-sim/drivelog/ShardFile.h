// tune's shard files: the outcomes of one share of a run's grid, as JSON
// lines on standard output, for tune --merge. Shard I of N takes the
// settings I, I+N, I+2N, ... of the grid (numbered from 1, as Grid numbers
// them). The lines:
//
//   {"tune_run": RUN, "shard": "I/N"}    what a merge reports of the run
//   {"candidate": 0, ...}                the current settings' outcome
//   {"candidate": K, ...}                each candidate of the share, as done
//   {"shard_done": COUNT}                the share is whole
//
// RUN is {"candidates", "grid", "rat", "logs", "holdout"}; an outcome line
// holds "enabled", "setting" (the 7 values as the store held them),
// "figures" ([set][RAT group][series][figure], null for none, 17 digits so
// that they read back exactly), "drops" and "hours" ([set][RAT group]).
//
// Ownership: the reader keeps only the file names and the run's head.
#ifndef KVRIL_TOOLS_SIM_SHARDFILE_H
#define KVRIL_TOOLS_SIM_SHARDFILE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Tune.h"

namespace kvsim {

// What a merge checks of the run the shards come from.
struct RunInfo {
  uint64_t candidates = 0;
  std::vector<std::vector<int>> grid;
  std::string rat;                   // "lte", "nr" or "both"
  std::vector<std::string> logs;     // that choose
  std::vector<std::string> holdout;  // held out
};

struct Shard {
  uint64_t index;  // 1..count
  uint64_t count;
};

// "I/N" of --shard; a UsageError for anything else.
Shard ParseShard(const std::string& text);
// The candidates of the grid that `shard` takes, one after another.
class ShardCandidates {
 public:
  ShardCandidates(const Shard& shard, uint64_t candidates) : next_(shard.index), step_(shard.count), end_(candidates) {}
  bool Next(uint64_t* candidate);
  // How many the shard takes in all.
  static uint64_t Size(const Shard& shard, uint64_t candidates);

 private:
  uint64_t next_, step_, end_;
};

std::string ShardHead(const RunInfo& run, const Shard& shard);
std::string OutcomeLine(uint64_t candidate, const Outcome& outcome);
std::string ShardEnd(uint64_t count);

// The shards of one run, read back. The constructor reads the first two
// lines of each file and checks that the files are of one run, every shard
// of it once, and of the run `run` with the current settings' outcome
// `current`; Outcomes() streams the candidates' outcomes, checking that each
// belongs to its shard and each shard is whole.
class ShardSet {
 public:
  ShardSet(const std::vector<std::string>& files, const RunInfo& run, const Outcome& current);
  void Outcomes(const std::function<void(uint64_t, const Outcome&)>& each) const;

 private:
  std::vector<std::string> files_;
  std::vector<Shard> shards_;
  uint64_t candidates_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_SHARDFILE_H
