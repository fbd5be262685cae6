#include "Search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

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
    {2, 4, 8}, {3, 10, 30}, {-1, -3, -5}, {1, 3, 6}, {0, -2, -5}, {0, 2, 8}, {100, 110},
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

Rank RankOf(const Outcome& o, const Plan& plan) {
  return {Shortfall(o, plan), Comparable(o, kChoosing, kGroupPooled, plan.objective),
          Comparable(o, kChoosing, kGroupPooled, kLagP95), Comparable(o, kChoosing, kGroupPooled, kChanges)};
}

// The values of key k to try next around the best value b, among the
// values tried so far (ascending): one further out at an edge, else those
// halfway to its neighbours.
std::vector<int> MovesOf(int k, int b, const std::vector<int>& tried) {
  std::vector<int> moves;
  if (tried.size() < 2) return moves;  // a key given one value is held
  size_t at = static_cast<size_t>(std::lower_bound(tried.begin(), tried.end(), b) - tried.begin());
  const KeyRange& range = kKeyRanges[k];
  if (at + 1 == tried.size()) {
    int step = b - tried[at - 1];
    if (b < range.high) moves.push_back(std::min(range.high, b + 2 * step));
  } else {
    int half = b + (tried[at + 1] - b) / 2;
    if (half != b) moves.push_back(half);
  }
  if (at == 0) {
    int step = tried[1] - b;
    if (b > range.low) moves.push_back(std::max(range.low, b - 2 * step));
  } else {
    int half = b - (b - tried[at - 1]) / 2;
    if (half != b) moves.push_back(half);
  }
  return moves;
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

// Each move from `centre` alone and every two of different keys together.
std::vector<Candidate> Neighbourhood(const Setting& centre, const std::vector<std::vector<int>>& tried) {
  std::vector<std::pair<int, int>> moves;
  for (int k = 0; k < kTunedCount; ++k) {
    for (int v : MovesOf(k, centre[k], tried[static_cast<size_t>(k)])) moves.emplace_back(k, v);
  }
  std::vector<Candidate> out;
  for (size_t i = 0; i < moves.size(); ++i) {
    Setting one = centre;
    one[moves[i].first] = moves[i].second;
    out.push_back(Candidate{false, one});
    for (size_t j = i + 1; j < moves.size(); ++j) {
      if (moves[j].first == moves[i].first) continue;
      Setting two = one;
      two[moves[j].first] = moves[j].second;
      out.push_back(Candidate{false, two});
    }
  }
  return out;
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

SearchResult Search(const Plan& plan, const Evaluate& evaluate) {
  SearchResult r;
  r.tried = plan.grid;
  for (std::vector<int>& values : r.tried) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
  }
  std::set<Setting> seen;
  std::vector<Candidate> batch;
  for (const Candidate& c : GridCandidates(r.tried)) {
    if (seen.insert(c.setting).second) batch.push_back(c);
  }
  size_t centre = 0;
  for (int round = 0; !batch.empty(); ++round) {
    size_t first = r.outcomes.size();
    for (Outcome& o : evaluate(batch)) r.outcomes.push_back(o);
    for (size_t i = first; i < r.outcomes.size(); ++i) {
      for (int k = 0; k < kTunedCount; ++k) {
        std::vector<int>& t = r.tried[static_cast<size_t>(k)];
        int v = r.outcomes[i].setting[k];
        if (!std::binary_search(t.begin(), t.end(), v)) t.insert(std::lower_bound(t.begin(), t.end(), v), v);
      }
      if (i == 0 || RankOf(r.outcomes[i], plan) < RankOf(r.outcomes[centre], plan)) centre = i;
    }
    r.rounds = round;
    bool improved = centre >= first;
    if ((round > 0 && !improved) || round == kMaxRounds) break;
    batch.clear();
    for (const Candidate& c : Neighbourhood(r.outcomes[centre].setting, r.tried)) {
      if (seen.insert(c.setting).second) batch.push_back(c);
    }
  }
  for (size_t i = 0; i < r.outcomes.size(); ++i) {
    if (!Meets(r.outcomes[i], plan, kChoosing)) continue;
    ++r.met;
    if (r.best < 0 || RankOf(r.outcomes[i], plan) < RankOf(r.outcomes[static_cast<size_t>(r.best)], plan))
      r.best = static_cast<int>(i);
  }
  if (r.best >= 0) {
    const Outcome& best = r.outcomes[static_cast<size_t>(r.best)];
    r.withMargin = Meets(best, plan, kChoosing, plan.marginPercent);
    r.edges = EdgeLines(best.setting, r.tried);
  }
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
