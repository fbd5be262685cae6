// The search over signalSmooth settings: which candidates to try, the limits
// they are held to and the setting chosen. It evaluates batches of
// candidates through an Evaluate function (Tune.h: RunCandidates) and knows
// nothing of how they are run.
//
// Round 0 tries the grid (every combination of each key's values). Each
// later round starts from the best setting so far and tries its
// neighbourhood: for each key one value further out where the best sits on
// the edge of the values tried for that key (the step doubled, within the
// key's range below), else the values halfway to its neighbours among those
// tried; each such move alone and every two of them together. The search
// stops when a round brings nothing better, or after kMaxRounds.
//
// A setting meets the limits when each limited figure is at most the limit
// for each RAT counted (or pooled over them, with `pooled`); the choice is
// held to them with `marginPercent` to spare on the logs that choose, since
// the figures of other logs scatter around them. The best is the setting
// that meets them with the least objective (pooled over the RATs counted);
// ties go to the shorter lag, then to fewer changes.
#ifndef KVRIL_TOOLS_SIM_SEARCH_H
#define KVRIL_TOOLS_SIM_SEARCH_H

#include <functional>
#include <string>
#include <vector>

#include "Tune.h"

namespace kvsim {

// The values of a key that change what the library does: beyond them it
// acts as at the bound (a window the library bounds, a count of 1 or
// less, a difference larger than any two reportable values have).
struct KeyRange {
  int low, high;
};
extern const KeyRange kKeyRanges[kTunedCount];
// The default grid of each key.
extern const std::vector<int> kDefaultGrid[kTunedCount];
inline constexpr int kMaxRounds = 40;  // of one start
inline constexpr size_t kStarts = 4;   // the best settings of the grid the rounds start from
inline constexpr double kDefaultMarginPercent = 10;
inline constexpr double kDefaultTolerancePercent = 50;

// A limit on one figure: a number, or a factor times the figure of a series
// of the current settings (the settings the search starts from) on the same
// logs and RAT: "1.4x" is 1.4 times the library's, "hysteresis" 1 times the
// hysteresis'.
struct Limit {
  int figure;
  double number;  // when series < 0
  int series;     // -1, or the series whose figure is multiplied
  double factor;
  std::string source;  // as given: "10", "1.4x", "hysteresis"
};

struct Plan {
  std::vector<std::vector<int>> grid;
  int objective;
  std::vector<Limit> limits;
  int rats;     // counted: bit 0 LTE, bit 1 NR
  bool pooled;  // the limits hold for the RATs pooled, not for each
  double marginPercent;
  double tolerancePercent;  // of the least objective, within which room decides
  Outcome current;  // the current settings' figures, for the relative limits
};

// The bound a limit sets on one set of logs and RAT group.
double Bound(const Limit& limit, const Plan& plan, int set, int group);
// The groups a limit holds for: each RAT counted with a measurement on that
// set, or the pooled one.
std::vector<int> LimitGroups(const Plan& plan, int set);

// A figure to compare by, on the logs that choose. Only the figures of
// drops may be missing for a good reason: with no sustained drop there is
// no lag to take and none missed, and that meets any limit. Any other
// missing figure (no measurement, or drops never shown) is the worst.
double Comparable(const Outcome& o, int set, int group, int figure);

// Whether `o` meets every limit on `set`, with `marginPercent` of each bound
// to spare.
bool Meets(const Outcome& o, const Plan& plan, int set, double marginPercent = 0);

using Evaluate = std::function<std::vector<Outcome>(const std::vector<Candidate>&)>;

struct SearchResult {
  std::vector<Outcome> outcomes;  // every setting tried, in the order tried
  int best = -1;                  // into outcomes; -1 when none meets the limits
  bool withMargin = false;        // the best meets the limits with the margin
  size_t met = 0;                 // settings that meet the limits
  int rounds = 0;                 // after the grid
  std::vector<std::vector<int>> tried;  // per key, the values tried, ascending
  // Keys whose best value sits on the edge of the values tried ("searched")
  // or of the key's range ("range"), as lines for the report.
  std::vector<std::string> edges;
};

SearchResult Search(const Plan& plan, const Evaluate& evaluate);

// The settings no other beats on all of `figures` (pooled), one of each set
// of equal figures, ordered by them.
std::vector<size_t> FrontOf(const std::vector<Outcome>& outcomes, const std::vector<int>& figures);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_SEARCH_H
