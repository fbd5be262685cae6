#include "Search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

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

std::vector<Candidate> GridCandidates(const std::vector<std::vector<int>>& grid) {
  std::vector<Candidate> out;
  Setting s{};
  std::array<size_t, kTunedCount> at{};
  for (;;) {
    for (int k = 0; k < kTunedCount; ++k) s[k] = grid[k][at[k]];
    out.push_back(Candidate{false, s});
    int k = kTunedCount - 1;
    while (k >= 0 && ++at[k] == grid[k].size()) at[k--] = 0;
    if (k < 0) return out;
  }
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

// Of the settings within the tolerance of the least objective that meets
// the limits, with the margin met as that one meets it, the one with the
// most room under the limits: its figures on other logs are the likeliest
// to stay within them.
void Choose(SearchResult& r, const Plan& plan) {
  int least = -1;
  r.met = 0;
  for (size_t i = 0; i < r.outcomes.size(); ++i) {
    if (!Meets(r.outcomes[i], plan, kChoosing)) continue;
    ++r.met;
    if (least < 0 || RankOf(r.outcomes[i], plan) < RankOf(r.outcomes[static_cast<size_t>(least)], plan))
      least = static_cast<int>(i);
  }
  r.best = least;
  if (least < 0) return;
  const Outcome& leastOne = r.outcomes[static_cast<size_t>(least)];
  r.withMargin = Meets(leastOne, plan, kChoosing, plan.marginPercent);
  double within = Comparable(leastOne, kChoosing, kGroupPooled, plan.objective) * (1 + plan.tolerancePercent / 100);
  for (size_t i = 0; i < r.outcomes.size(); ++i) {
    const Outcome& o = r.outcomes[i];
    if (Comparable(o, kChoosing, kGroupPooled, plan.objective) > within + kSlack) continue;
    if (!Meets(o, plan, kChoosing, r.withMargin ? plan.marginPercent : 0)) continue;
    const Outcome& best = r.outcomes[static_cast<size_t>(r.best)];
    double room = Room(o, plan), bestRoom = Room(best, plan);
    if (room > bestRoom + kSlack || (room >= bestRoom - kSlack && RankOf(o, plan) < RankOf(best, plan)))
      r.best = static_cast<int>(i);
  }
}

}  // namespace

SearchResult Search(const Plan& plan, const Evaluate& evaluate) {
  SearchResult r;
  std::vector<std::vector<int>> grid = plan.grid;
  for (std::vector<int>& values : grid) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
  }
  r.tried = grid;
  std::map<Setting, size_t> seen;  // into r.outcomes
  std::vector<Rank> ranks;
  // The indexes into r.outcomes of `settings`, those not tried yet
  // evaluated first.
  auto tryAll = [&](const std::vector<Setting>& settings) {
    std::vector<Candidate> batch;
    for (const Setting& s : settings) {
      if (seen.emplace(s, r.outcomes.size() + batch.size()).second) batch.push_back(Candidate{false, s});
    }
    std::vector<size_t> found;
    if (!batch.empty()) {
      for (Outcome& o : evaluate(batch)) {
        ranks.push_back(RankOf(o, plan));
        r.outcomes.push_back(o);
        for (int k = 0; k < kTunedCount; ++k) {
          std::vector<int>& t = r.tried[static_cast<size_t>(k)];
          int v = o.setting[k];
          if (!std::binary_search(t.begin(), t.end(), v)) t.insert(std::lower_bound(t.begin(), t.end(), v), v);
        }
      }
    }
    for (const Setting& s : settings) found.push_back(seen[s]);
    return found;
  };
  std::vector<Setting> gridSettings;
  for (const Candidate& c : GridCandidates(grid)) gridSettings.push_back(c.setting);
  std::vector<size_t> starts = tryAll(gridSettings);
  std::stable_sort(starts.begin(), starts.end(), [&](size_t a, size_t b) { return ranks[a] < ranks[b]; });
  starts.resize(std::min(starts.size(), kStarts));
  for (size_t start : starts) {
    size_t centre = start;
    std::array<int, kTunedCount> steps = FirstSteps(r.outcomes[centre].setting, grid);
    for (int round = 0; round < kMaxRounds; ++round) {
      ++r.rounds;
      const Setting from = r.outcomes[centre].setting;
      std::vector<Move> singles = SingleMoves(from, steps);
      bool improved = false;
      for (const std::vector<Move>& moves : {singles, PairMoves(singles)}) {
        std::vector<Setting> settings;
        for (const Move& move : moves) {
          Setting s = from;
          for (const auto& [k, v] : move) s[k] = v;
          settings.push_back(s);
        }
        for (size_t i : tryAll(settings)) {
          if (ranks[i] < ranks[centre]) centre = i;
        }
        improved = r.outcomes[centre].setting != from;
        if (improved) break;
      }
      if (improved) {
        // A move out to a value beyond every one tried before goes on with
        // a step twice as long: the range is extended.
        for (int k = 0; k < kTunedCount; ++k) {
          int v = r.outcomes[centre].setting[k];
          const std::vector<int>& t = r.tried[static_cast<size_t>(k)];
          if (v != from[k] && (v == t.front() || v == t.back())) steps[k] *= 2;
        }
        continue;
      }
      if (std::all_of(steps.begin(), steps.end(), [](int step) { return step <= 1; })) break;
      for (int& step : steps) step = step > 1 ? step / 2 : step;  // refine around the best
    }
  }
  Choose(r, plan);
  // The choice sitting on the edge of the values tried for a key: the values
  // further out are tried too, until it no longer does.
  for (int round = 0; r.best >= 0 && round < kMaxRounds; ++round) {
    const Setting chosen = r.outcomes[static_cast<size_t>(r.best)].setting;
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
    size_t before = r.outcomes.size();
    tryAll(further);
    if (r.outcomes.size() == before) break;
    Choose(r, plan);
  }
  if (r.best >= 0) r.edges = EdgeLines(r.outcomes[static_cast<size_t>(r.best)].setting, r.tried);
  return r;
}

std::vector<size_t> FrontOf(const std::vector<Outcome>& outcomes, const std::vector<int>& figures) {
  auto keys = [&](size_t c) {
    std::vector<double> k;
    for (int f : figures) k.push_back(Comparable(outcomes[c], kChoosing, kGroupPooled, f));
    return k;
  };
  auto dominates = [&](size_t a, size_t b) {
    std::vector<double> ka = keys(a), kb = keys(b);
    bool better = false;
    for (size_t i = 0; i < ka.size(); ++i) {
      if (ka[i] > kb[i]) return false;
      better = better || ka[i] < kb[i];
    }
    return better;
  };
  std::vector<size_t> order;
  for (size_t i = 0; i < outcomes.size(); ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys(a) < keys(b); });
  // In lexicographic order a setting that beats another comes before it, so
  // each is checked against the front found so far only.
  std::vector<size_t> front;
  for (size_t i : order) {
    bool beaten = false;
    for (size_t f : front) beaten = beaten || dominates(f, i) || keys(f) == keys(i);
    if (!beaten) front.push_back(i);
  }
  return front;
}

}  // namespace kvsim
