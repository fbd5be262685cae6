// The search over signalSmooth settings: which candidates to try, the limits
// they are held to and the setting chosen. It has the grid evaluated through
// an EvaluateGrid function and later batches through an Evaluate function
// (Tune.h: Evaluator, or the shards of a run read back) and knows nothing of
// how they are run.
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
// ties go to the shorter lag, then to fewer changes, then to the setting
// tried first. Of the settings within the tolerance of that objective, the
// one with the most room under the limits is chosen (Search.cc: Choice).
//
// Nothing is held per setting of the grid: its outcomes are taken as they
// come, in any order, and only the best few, the settings that could still
// be chosen and the trade-off front are kept, so a grid of any size runs in
// the memory of those.
#ifndef KVRIL_TOOLS_SIM_SEARCH_H
#define KVRIL_TOOLS_SIM_SEARCH_H

#include <cstdint>
#include <functional>
#include <optional>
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

// The settings of a grid by number: 1..Count(), each key's values sorted
// and each once, the last key changing fastest. Nothing is held per
// setting.
class Grid {
 public:
  // A UsageError when the grid has more settings than 64 bits count.
  explicit Grid(std::vector<std::vector<int>> values);
  uint64_t Count() const { return count_; }
  Setting At(uint64_t number) const;
  bool Has(const Setting& setting) const;
  const std::vector<std::vector<int>>& Values() const { return values_; }

 private:
  std::vector<std::vector<int>> values_;
  uint64_t count_;
};

// Every setting of the grid evaluated, each outcome to `each` with its
// number, in any order.
using EvaluateGrid =
    std::function<void(const Grid& grid, const std::function<void(uint64_t, const Outcome&)>& each)>;
// The outcomes of a batch of settings, in its order.
using Evaluate = std::function<std::vector<Outcome>(const std::vector<Setting>&)>;

struct SearchResult {
  uint64_t settingsTried = 0;
  std::optional<Outcome> best;  // none when no setting meets the limits
  bool withMargin = false;      // the best meets the limits with the margin
  uint64_t met = 0;             // settings that meet the limits
  int rounds = 0;               // after the grid
  std::vector<std::vector<int>> tried;  // per key, the values tried, ascending
  // Keys whose best value sits on the edge of the values tried ("searched")
  // or of the key's range ("range"), as lines for the report.
  std::vector<std::string> edges;
  // The settings no other beats on all of FrontFigures (pooled), one of
  // each set of equal figures (the one tried first), ordered by them.
  std::vector<Outcome> front;
};

SearchResult Search(const Plan& plan, const EvaluateGrid& evaluateGrid, const Evaluate& evaluate);

// The figures the trade-off front weighs: the objective and each limited
// one, or the objective and changes (over for an objective of changes).
std::vector<int> FrontFigures(const Plan& plan);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_SEARCH_H
