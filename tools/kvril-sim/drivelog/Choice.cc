/*
 * Puts each outcome through two independent selections: a single best among those that meet the
 * limits, and a front of those that no other dominates. Both compare figures through Key, which
 * turns a missing figure into 0 or infinity so that NaN does not upset the ordering. An outcome
 * over the limits can still join the front.
 */
#include "Choice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <tuple>

namespace kvsim {
namespace {

double Key(const Outcome& o, int figure) {
  return Comparable(o.figures[0][kSeriesLibrary][figure], figure, o.drops[0]);
}

}  // namespace

int FigureIndex(const std::string& name) {
  std::string n = name == "overstatement" ? "over" : name;
  for (int f = 0; f < kFigureCount; ++f) {
    if (n == kFigureNames[f]) return f;
  }
  return -1;
}

double Comparable(double value, int figure, double drops) {
  if (!std::isnan(value)) return value;
  bool ofDrops = figure == FigureIndex("lag-median") || figure == FigureIndex("lag-p95") ||
                 figure == FigureIndex("missed");
  return ofDrops && drops == 0 ? 0 : INFINITY;
}

bool Meets(const Outcome& o, const std::vector<Limit>& limits) {
  for (const Limit& l : limits) {
    // The slack lets a figure pass that exceeds its limit only by rounding; an infinite figure
    // fails any finite limit.
    if (Key(o, l.figure) > l.value + 1e-9) return false;
  }
  return true;
}

std::vector<double> Choice::Keys(const Outcome& outcome) const {
  std::vector<double> keys;
  for (int f : plan_.front) keys.push_back(Key(outcome, f));
  return keys;
}

// Lower is better. {2, 5} dominates {2, 6}; {2, 5} and {3, 4} do not dominate each other, and
// neither do equal lists, so Add tests equality separately.
bool Choice::Dominates(const std::vector<double>& a, const std::vector<double>& b) const {
  bool better = false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] > b[i]) return false;
    better = better || a[i] < b[i];
  }
  return better;
}

void Choice::Add(uint64_t candidate, const Outcome& outcome) {
  if (Meets(outcome, plan_.limits)) {
    auto rank = [&](const Ranked& r) {
      // The candidate number comes last, so different candidates never tie and the order of
      // arrival cannot matter.
      return std::make_tuple(Key(r.outcome, plan_.objective), Key(r.outcome, FigureIndex("lag-p95")),
                             Key(r.outcome, FigureIndex("changes")), r.candidate);
    };
    Ranked next{candidate, outcome};
    if (!best_ || rank(next) < rank(*best_)) best_ = next;
  }
  // One of equal figures is kept, the lowest numbered: beaten by an equal
  // one numbered lower, beating an equal one numbered higher.
  std::vector<double> keys = Keys(outcome);
  for (size_t i = 0; i < front_.size(); ++i) {
    bool equal = frontKeys_[i] == keys;
    if (Dominates(frontKeys_[i], keys) || (equal && front_[i].candidate < candidate)) return;
  }
  // Survivors move down over the dropped entries in place; kept never passes i, so no unread entry
  // is overwritten. Both vectors shift alike because they are matched by index.
  size_t kept = 0;
  for (size_t i = 0; i < front_.size(); ++i) {
    if (Dominates(keys, frontKeys_[i]) || frontKeys_[i] == keys) continue;
    front_[kept] = front_[i];
    frontKeys_[kept++] = frontKeys_[i];
  }
  front_.resize(kept);
  frontKeys_.resize(kept);
  front_.push_back(Ranked{candidate, outcome});
  frontKeys_.push_back(keys);
}

std::vector<Ranked> Choice::Front() const {
  std::vector<size_t> order(front_.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return frontKeys_[a] != frontKeys_[b] ? frontKeys_[a] < frontKeys_[b] : front_[a].candidate < front_[b].candidate;
  });
  std::vector<Ranked> out;
  for (size_t i : order) out.push_back(front_[i]);
  return out;
}

}  // namespace kvsim
