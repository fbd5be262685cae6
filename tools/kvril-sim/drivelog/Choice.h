// The choice among tune's outcomes: the best setting within the limits and
// the trade-off front, kept up to date as outcomes come in. Only the front
// and the best are held, so a grid of any size takes the memory of its
// front. Ties go to the lower candidate number, so the choice does not
// depend on the order the outcomes come in, nor on how the candidates were
// split among workers or shards.
//
// Ownership: a Choice copies its plan and the outcomes it keeps.
#ifndef KVRIL_TOOLS_SIM_CHOICE_H
#define KVRIL_TOOLS_SIM_CHOICE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Tune.h"

namespace kvsim {

// The index of a figure named on the command line ("overstatement" for
// "over" too); -1 for none.
int FigureIndex(const std::string& name);

// A figure to compare by. Only the figures of drops may be missing for a
// good reason: with no sustained drop there is no lag to take and none
// missed, and that meets any limit. Any other missing figure (no
// measurement, or drops never shown) is the worst.
double Comparable(double value, int figure, double drops);

struct Limit {
  int figure;
  double value;
  std::string source;  // "10", "hysteresis 38.2"
};

struct Plan {
  int objective;
  std::vector<Limit> limits;
  std::vector<int> front;  // the figures the trade-off table weighs
};

bool Meets(const Outcome& outcome, const std::vector<Limit>& limits);

struct Ranked {
  uint64_t candidate;
  Outcome outcome;
};

class Choice {
 public:
  explicit Choice(const Plan& plan) : plan_(plan) {}

  void Add(uint64_t candidate, const Outcome& outcome);
  // The setting that meets the limits with the least objective; ties go to
  // the shorter lag, then to fewer changes. None when no setting meets them.
  const std::optional<Ranked>& Best() const { return best_; }
  // The settings no other beats on all of the plan's front figures, one of
  // each set of equal figures, in order of those figures.
  std::vector<Ranked> Front() const;

 private:
  std::vector<double> Keys(const Outcome& outcome) const;
  bool Dominates(const std::vector<double>& a, const std::vector<double>& b) const;

  Plan plan_;
  std::optional<Ranked> best_;
  std::vector<Ranked> front_;
  std::vector<std::vector<double>> frontKeys_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_CHOICE_H
