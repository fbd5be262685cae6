#include "Search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "Error.h"
#include "Text.h"

namespace kvsim {

// Reportable values lie within 31..156 (the library's units), so no two
// differ by more than 125.
const KeyRange kKeyRanges[kTunedCount] = {
    {1, 64},       // smoothQueueSize: the window the library keeps
    {-125, 125},   // quickAscendCriteria: a difference above it
    {-125, 0},     // quickDescendCriteria: a difference at or below it; above 0 an equal value would descend
    {1, 60},       // quickDescendMaxNum: 1 or less releases at once; a minute held back is past any lag worth limiting
    {-126, 126},   // descendReportCriteria: a difference below it
    {-126, 125},   // ascendReportCriteria: a difference above it
    {31, 157},     // GoodSignalThresh: a value below it, a report at or below it
};

const std::vector<int> kDefaultGrid[kTunedCount] = {
    {2, 8}, {3, 30}, {-1, -5}, {1, 6}, {0, -5}, {0, 8}, {100, 110},
};

namespace {

constexpr double kSlack = 1e-9;

using Rank = std::array<double, 4>;

// How far `o` is from meeting the limits with the margin: the sum of each
// excess over its bound, relative to the bound; 0 when it meets them.
double Shortfall(const Outcome& o, const Plan& plan) {
  double sum = 0;
  for (const Limit& l : plan.limits) {
    for (int g : LimitGroups(plan, kChoosing)) {
      double bound = Bound(l, plan, kChoosing, g) * (1 - plan.marginPercent / 100);
      double value = Comparable(o, kChoosing, g, l.figure);
      if (value <= bound + kSlack) continue;
      sum += std::isinf(value) ? 1e6 : (value - bound) / std::max(std::fabs(bound), 1.0);
    }
  }
  return sum;
}

// The least room any limit leaves `o` on the logs that choose, as a share of
// its bound (1 for a figure of 0; 1 with no limit at all).
double Room(const Outcome& o, const Plan& plan) {
  double room = 1;
  for (const Limit& l : plan.limits) {
    for (int g : LimitGroups(plan, kChoosing)) {
      double bound = Bound(l, plan, kChoosing, g);
      double value = Comparable(o, kChoosing, g, l.figure);
      room = std::min(room, bound > 0 ? (bound - value) / bound : value > 0 ? -INFINITY : 1.0);
    }
  }
  return room;
}

Rank RankOf(const Outcome& o, const Plan& plan) {
  return {Shortfall(o, plan), Comparable(o, kChoosing, kGroupPooled, plan.objective),
          Comparable(o, kChoosing, kGroupPooled, kLagP95), Comparable(o, kChoosing, kGroupPooled, kChanges)};
}

// A step of the pattern search: one key moved by its step either way
// (within its range), or two such moves of different keys together.
using Move = std::vector<std::pair<int, int>>;  // key, value

std::vector<Move> SingleMoves(const Setting& centre, const std::array<int, kTunedCount>& steps) {
  std::vector<Move> moves;
  for (int k = 0; k < kTunedCount; ++k) {
    if (steps[k] == 0) continue;
    for (int v : {std::min(kKeyRanges[k].high, centre[k] + steps[k]), std::max(kKeyRanges[k].low, centre[k] - steps[k])}) {
      if (v != centre[k]) moves.push_back({{k, v}});
    }
  }
  return moves;
}

std::vector<Move> PairMoves(const std::vector<Move>& singles) {
  std::vector<Move> moves;
  for (size_t i = 0; i < singles.size(); ++i) {
    for (size_t j = i + 1; j < singles.size(); ++j) {
      if (singles[i][0].first != singles[j][0].first) moves.push_back({singles[i][0], singles[j][0]});
    }
  }
  return moves;
}

// The first step of each key: the distance from the start to the nearest
// other value of its grid; 0 for a key given one value, which is held.
std::array<int, kTunedCount> FirstSteps(const Setting& start, const std::vector<std::vector<int>>& grid) {
  std::array<int, kTunedCount> steps{};
  for (int k = 0; k < kTunedCount; ++k) {
    for (int v : grid[static_cast<size_t>(k)]) {
      int d = std::abs(v - start[k]);
      if (d > 0 && (steps[k] == 0 || d < steps[k])) steps[k] = d;
    }
  }
  return steps;
}

std::vector<std::string> EdgeLines(const Setting& best, const std::vector<std::vector<int>>& tried) {
  std::vector<std::string> lines;
  for (int k = 0; k < kTunedCount; ++k) {
    const std::vector<int>& t = tried[static_cast<size_t>(k)];
    if (t.size() < 2 || (best[k] != t.front() && best[k] != t.back())) continue;
    const KeyRange& r = kKeyRanges[k];
    if (best[k] == r.low || best[k] == r.high) {
      lines.push_back(Format("%s %d is at the end of the values that change what the library does (%d..%d)",
                             kTunedKeys[k], best[k], r.low, r.high));
    } else {
      lines.push_back(Format("warning: %s %d is at the edge of the values searched (%d..%d): a better setting may "
                             "lie beyond it; give --grid %s=... with values past it",
                             kTunedKeys[k], best[k], t.front(), t.back(), kTunedKeys[k]));
    }
  }
  return lines;
}

}  // namespace

double Comparable(const Outcome& o, int set, int group, int figure) {
  double value = o.figures[set][group][kSeriesLibrary][figure];
  if (!std::isnan(value)) return value;
  return IsDropFigure(figure) && o.drops[set][group] == 0 ? 0 : INFINITY;
}

double Bound(const Limit& limit, const Plan& plan, int set, int group) {
  if (limit.series < 0) return limit.number;
  double value = plan.current.figures[set][group][limit.series][limit.figure];
  if (std::isnan(value)) value = IsDropFigure(limit.figure) && plan.current.drops[set][group] == 0 ? 0 : INFINITY;
  return limit.factor * value;
}

std::vector<int> LimitGroups(const Plan& plan, int set) {
  if (plan.pooled) return {kGroupPooled};
  std::vector<int> groups;
  for (int g : {kGroupLte, kGroupNr}) {
    if (((plan.rats >> g) & 1) != 0 && plan.current.hours[set][g] > 0) groups.push_back(g);
  }
  return groups;
}

bool Meets(const Outcome& o, const Plan& plan, int set, double marginPercent) {
  for (const Limit& l : plan.limits) {
    for (int g : LimitGroups(plan, set)) {
      double bound = Bound(l, plan, set, g) * (1 - marginPercent / 100);
      if (Comparable(o, set, g, l.figure) > bound + kSlack) return false;
    }
  }
  return true;
}

namespace {

// The outcomes taken so far, as far as the choice and the front need them.
// Each is numbered in the order tried (the grid's by its own numbers, which
// come in any order), and every tie goes to the lower number, so the state
// does not depend on the order the grid's outcomes come in.
class Choice {
 public:
  explicit Choice(const Plan& plan) : plan_(plan), frontFigures_(FrontFigures(plan)) {}

  void Add(uint64_t number, const Outcome& o) {
    if (Meets(o, plan_, kChoosing)) {
      ++met_;
      Ranked r{RankOf(o, plan_), number, o};
      if (!least_ || std::tie(r.rank, r.number) < std::tie(least_->rank, least_->number)) least_ = r;
      Keep(anyMargin_, o, number);
      if (Meets(o, plan_, kChoosing, plan_.marginPercent)) Keep(withMargin_, o, number);
    }
    AddToFront(number, o);
  }

  uint64_t Met() const { return met_; }

  // Of the settings within the tolerance of the least objective that meets
  // the limits, with the margin met as that one meets it, the one with the
  // most room under the limits: its figures on other logs are the likeliest
  // to stay within them. Ties go to the better rank, then to the setting
  // tried first.
  void Choose(SearchResult& r) const {
    r.best.reset();
    r.met = met_;
    if (!least_) return;
    r.withMargin = Meets(least_->outcome, plan_, kChoosing, plan_.marginPercent);
    double within = Objective(least_->outcome) * (1 + plan_.tolerancePercent / 100);
    const std::vector<Eligible>& stairs = r.withMargin ? withMargin_ : anyMargin_;
    for (const Eligible& c : stairs) {
      if (c.objective > within + kSlack) break;
      r.best = c.outcome;
    }
  }

  std::vector<Outcome> Front() const {
    std::vector<size_t> order(front_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return std::tie(front_[a].keys, front_[a].number) < std::tie(front_[b].keys, front_[b].number);
    });
    std::vector<Outcome> out;
    for (size_t i : order) out.push_back(front_[i].outcome);
    return out;
  }

 private:
  struct Ranked {
    Rank rank;
    uint64_t number;
    Outcome outcome;
  };
  // A setting that could be chosen: its objective, and how it compares
  // with the others (less is better): the room under the limits negated,
  // the rank, the number.
  struct Eligible {
    double objective;
    std::tuple<double, Rank, uint64_t> order;
    Outcome outcome;
  };
  struct FrontEntry {
    std::vector<double> keys;
    uint64_t number;
    Outcome outcome;
  };

  double Objective(const Outcome& o) const { return Comparable(o, kChoosing, kGroupPooled, plan_.objective); }

  // The settings that could be chosen for every objective bound the choice
  // may come to: by objective ascending, each better than every one before
  // it (one with no less an objective and no better an order than another
  // is never chosen).
  void Keep(std::vector<Eligible>& stairs, const Outcome& o, uint64_t number) const {
    Eligible c{Objective(o), {-Room(o, plan_), RankOf(o, plan_), number}, o};
    for (const Eligible& s : stairs) {
      if (s.objective <= c.objective && s.order < c.order) return;
    }
    stairs.erase(std::remove_if(stairs.begin(), stairs.end(),
                                [&](const Eligible& s) { return s.objective >= c.objective && c.order < s.order; }),
                 stairs.end());
    auto at = std::upper_bound(stairs.begin(), stairs.end(), c.objective,
                               [](double objective, const Eligible& s) { return objective < s.objective; });
    stairs.insert(at, std::move(c));
  }

  // One of equal figures is kept, the lowest numbered: beaten by an equal
  // one numbered lower, beating an equal one numbered higher.
  void AddToFront(uint64_t number, const Outcome& o) {
    std::vector<double> keys;
    for (int f : frontFigures_) keys.push_back(Comparable(o, kChoosing, kGroupPooled, f));
    auto dominates = [](const std::vector<double>& a, const std::vector<double>& b) {
      bool better = false;
      for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] > b[i]) return false;
        better = better || a[i] < b[i];
      }
      return better;
    };
    for (const FrontEntry& e : front_) {
      if (dominates(e.keys, keys) || (e.keys == keys && e.number < number)) return;
    }
    front_.erase(std::remove_if(front_.begin(), front_.end(),
                                [&](const FrontEntry& e) { return dominates(keys, e.keys) || e.keys == keys; }),
                 front_.end());
    front_.push_back(FrontEntry{keys, number, o});
  }

  const Plan& plan_;
  std::vector<int> frontFigures_;
  uint64_t met_ = 0;
  std::optional<Ranked> least_;
  std::vector<Eligible> anyMargin_, withMargin_;
  std::vector<FrontEntry> front_;
};

// A setting tried and its rank, for the rounds.
struct Tried {
  Setting setting;  // as the store held it
  Rank rank;
};

// The best kStarts of the grid by rank, ties to the lower number.
class Starts {
 public:
  void Add(uint64_t number, const Tried& t) {
    best_.push_back({t.rank, number, t});
    std::sort(best_.begin(), best_.end(), [](const Entry& a, const Entry& b) {
      return std::tie(a.rank, a.number) < std::tie(b.rank, b.number);
    });
    if (best_.size() > kStarts) best_.pop_back();
  }
  std::vector<Tried> List() const {
    std::vector<Tried> out;
    for (const Entry& e : best_) out.push_back(e.tried);
    return out;
  }

 private:
  struct Entry {
    Rank rank;
    uint64_t number;
    Tried tried;
  };
  std::vector<Entry> best_;
};

void AddValues(std::vector<std::vector<int>>& tried, const Setting& s) {
  for (int k = 0; k < kTunedCount; ++k) {
    std::vector<int>& t = tried[static_cast<size_t>(k)];
    int v = s[k];
    if (!std::binary_search(t.begin(), t.end(), v)) t.insert(std::lower_bound(t.begin(), t.end(), v), v);
  }
}

}  // namespace

Grid::Grid(std::vector<std::vector<int>> values) : values_(std::move(values)), count_(1) {
  long double exact = 1;
  for (std::vector<int>& v : values_) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    exact *= static_cast<long double>(v.size());
  }
  if (exact > static_cast<long double>(UINT64_MAX))
    throw UsageError(Format("--grid: %.3Lg settings, more than can be counted: narrow the grid", exact));
  for (const std::vector<int>& v : values_) count_ *= v.size();
}

Setting Grid::At(uint64_t number) const {
  Setting s{};
  uint64_t rest = number - 1;
  for (int k = kTunedCount - 1; k >= 0; --k) {
    const std::vector<int>& v = values_[static_cast<size_t>(k)];
    s[k] = v[rest % v.size()];
    rest /= v.size();
  }
  return s;
}

bool Grid::Has(const Setting& s) const {
  for (int k = 0; k < kTunedCount; ++k) {
    const std::vector<int>& v = values_[static_cast<size_t>(k)];
    if (!std::binary_search(v.begin(), v.end(), s[k])) return false;
  }
  return true;
}

std::vector<int> FrontFigures(const Plan& plan) {
  std::vector<int> figures = {plan.objective};
  for (const Limit& l : plan.limits) {
    if (std::find(figures.begin(), figures.end(), l.figure) == figures.end()) figures.push_back(l.figure);
  }
  if (figures.size() == 1) figures.push_back(plan.objective == kChanges ? kOver : kChanges);
  return figures;
}

SearchResult Search(const Plan& plan, const EvaluateGrid& evaluateGrid, const Evaluate& evaluate) {
  SearchResult r;
  Grid grid(plan.grid);
  r.tried = grid.Values();
  Choice choice(plan);
  Starts best;
  evaluateGrid(grid, [&](uint64_t number, const Outcome& o) {
    choice.Add(number, o);
    best.Add(number, Tried{o.setting, RankOf(o, plan)});
    AddValues(r.tried, o.setting);  // as the store holds them
  });
  r.settingsTried = grid.Count();
  // The settings tried after the grid, and those of the grid met again
  // (evaluated once more rather than kept: the outcome is the same).
  std::map<Setting, Tried> known;
  uint64_t number = grid.Count();
  // The settings, those not tried yet evaluated first.
  auto tryAll = [&](const std::vector<Setting>& settings) {
    std::vector<Setting> batch;
    for (const Setting& s : settings) {
      if (known.count(s) == 0 && std::find(batch.begin(), batch.end(), s) == batch.end()) batch.push_back(s);
    }
    if (!batch.empty()) {
      std::vector<Outcome> outcomes = evaluate(batch);
      for (size_t i = 0; i < batch.size(); ++i) {
        const Outcome& o = outcomes[i];
        known[batch[i]] = Tried{o.setting, RankOf(o, plan)};
        if (grid.Has(batch[i])) continue;
        choice.Add(++number, o);
        ++r.settingsTried;
        AddValues(r.tried, o.setting);
      }
    }
    std::vector<Tried> found;
    for (const Setting& s : settings) found.push_back(known[s]);
    return found;
  };
  const std::vector<std::vector<int>>& values = grid.Values();
  for (const Tried& start : best.List()) {
    Tried centre = start;
    std::array<int, kTunedCount> steps = FirstSteps(centre.setting, values);
    for (int round = 0; round < kMaxRounds; ++round) {
      ++r.rounds;
      const Setting from = centre.setting;
      std::vector<Move> singles = SingleMoves(from, steps);
      bool improved = false;
      for (const std::vector<Move>& moves : {singles, PairMoves(singles)}) {
        std::vector<Setting> settings;
        for (const Move& move : moves) {
          Setting s = from;
          for (const auto& [k, v] : move) s[k] = v;
          settings.push_back(s);
        }
        for (const Tried& t : tryAll(settings)) {
          if (t.rank < centre.rank) centre = t;
        }
        improved = centre.setting != from;
        if (improved) break;
      }
      if (improved) {
        // A move out to a value beyond every one tried before goes on with
        // a step twice as long: the range is extended.
        for (int k = 0; k < kTunedCount; ++k) {
          int v = centre.setting[k];
          const std::vector<int>& t = r.tried[static_cast<size_t>(k)];
          if (v != from[k] && (v == t.front() || v == t.back())) steps[k] *= 2;
        }
        continue;
      }
      if (std::all_of(steps.begin(), steps.end(), [](int step) { return step <= 1; })) break;
      for (int& step : steps) step = step > 1 ? step / 2 : step;  // refine around the best
    }
  }
  choice.Choose(r);
  // The choice sitting on the edge of the values tried for a key: the values
  // further out are tried too, until it no longer does.
  for (int round = 0; r.best && round < kMaxRounds; ++round) {
    const Setting chosen = r.best->setting;
    std::vector<Setting> further;
    for (int k = 0; k < kTunedCount; ++k) {
      const std::vector<int>& t = r.tried[static_cast<size_t>(k)];
      if (t.size() < 2) continue;
      Setting s = chosen;
      if (chosen[k] == t.back() && chosen[k] < kKeyRanges[k].high) {
        s[k] = std::min(kKeyRanges[k].high, chosen[k] + 2 * (t.back() - t[t.size() - 2]));
      } else if (chosen[k] == t.front() && chosen[k] > kKeyRanges[k].low) {
        s[k] = std::max(kKeyRanges[k].low, chosen[k] - 2 * (t[1] - t.front()));
      } else {
        continue;
      }
      further.push_back(s);
    }
    uint64_t before = r.settingsTried;
    tryAll(further);
    if (r.settingsTried == before) break;
    choice.Choose(r);
  }
  if (r.best) r.edges = EdgeLines(r.best->setting, r.tried);
  r.front = choice.Front();
  return r;
}

}  // namespace kvsim
