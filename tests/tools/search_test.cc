// The search of tune on made-up outcomes: limits per RAT, limits relative
// to the current settings, and a best setting far outside the grid.
#include "Search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kvsim {
namespace {

// An outcome with the library's figures per RAT (pooled: their mean).
Outcome Made(const Setting& s, double lteLag, double nrLag, double lteChanges, double nrChanges) {
  Outcome o{};
  o.enabled = true;
  o.setting = s;
  for (int set = 0; set < kSetCount; ++set) {
    for (int g = 0; g < kGroupCount; ++g) {
      o.hours[set][g] = 1;
      o.drops[set][g] = 10;
      for (int series = 0; series < kSeriesCount; ++series) {
        for (int f = 0; f < kFigureCount; ++f) o.figures[set][g][series][f] = 0;
      }
    }
    double lag[] = {lteLag, nrLag, (lteLag + nrLag) / 2};
    double changes[] = {lteChanges, nrChanges, (lteChanges + nrChanges) / 2};
    for (int g = 0; g < kGroupCount; ++g) {
      o.figures[set][g][kSeriesLibrary][kLagP95] = lag[g];
      o.figures[set][g][kSeriesLibrary][kChanges] = changes[g];
    }
  }
  return o;
}

// The grid evaluated through the batch function, in an order of its own
// (the last first), as workers or shards may bring it.
EvaluateGrid GridThrough(const Evaluate& evaluate) {
  return [evaluate](const Grid& grid, const std::function<void(uint64_t, const Outcome&)>& each) {
    for (uint64_t n = grid.Count(); n >= 1; --n) each(n, evaluate({grid.At(n)})[0]);
  };
}

Plan PlanOf(std::vector<Limit> limits) {
  Plan plan;
  plan.grid.assign(std::begin(kDefaultGrid), std::end(kDefaultGrid));
  plan.objective = kOver;
  plan.limits = std::move(limits);
  plan.rats = 3;
  plan.pooled = false;
  plan.marginPercent = 0;
  plan.tolerancePercent = 0;
  plan.current = Made({}, 10, 10, 40, 100);
  return plan;
}

// A setting at 8 s of LTE lag and 2 s of NR lag meets a limit of 5 s pooled
// (mean 5) but not for each RAT.
TEST(Search, LimitsHoldForEachRat) {
  Plan plan = PlanOf({Limit{kLagP95, 5, -1, 1, "5"}});
  Outcome o = Made({}, 8, 2, 0, 0);
  EXPECT_FALSE(Meets(o, plan, kChoosing));
  plan.pooled = true;
  EXPECT_TRUE(Meets(o, plan, kChoosing));
}

// "1.4x": 1.4 times the current settings' figure of the same RAT.
TEST(Search, RelativeLimitsArePerRat) {
  Plan plan = PlanOf({Limit{kChanges, 0, kSeriesLibrary, 1.4, "1.4x"}});
  EXPECT_DOUBLE_EQ(Bound(plan.limits[0], plan, kChoosing, kGroupLte), 56);
  EXPECT_DOUBLE_EQ(Bound(plan.limits[0], plan, kChoosing, kGroupNr), 140);
  EXPECT_TRUE(Meets(Made({}, 0, 0, 56, 140), plan, kChoosing));
  EXPECT_FALSE(Meets(Made({}, 0, 0, 57, 10), plan, kChoosing));
  // With a margin of 10% the bound is 50.4 for LTE.
  EXPECT_FALSE(Meets(Made({}, 0, 0, 56, 10), plan, kChoosing, 10));
}

// The objective is least at quickAscendCriteria 100 and descendReportCriteria
// -40, far outside the default grid (3..30, -5..0): the search extends both
// keys' ranges to get there, and no warning says the result sits on an edge
// of the values tried (the keys the objective ignores may end at their
// range's end, which is said).
TEST(Search, ReachesABestFarOutsideTheGrid) {
  Plan plan = PlanOf({});
  std::set<Setting> evaluated;
  Evaluate evaluate = [&](const std::vector<Setting>& batch) {
    std::vector<Outcome> out;
    for (const Setting& setting : batch) {
      Outcome o = Made(setting, 0, 0, 0, 0);
      double over = std::abs(setting[1] - 100) + std::abs(setting[4] + 40) + std::abs(setting[0] - 8);
      for (int g = 0; g < kGroupCount; ++g) o.figures[kChoosing][g][kSeriesLibrary][kOver] = over;
      out.push_back(o);
    }
    evaluated.insert(batch.begin(), batch.end());
    return out;
  };
  SearchResult r = Search(plan, GridThrough(evaluate), evaluate);
  ASSERT_TRUE(r.best);
  const Setting& best = r.best->setting;
  EXPECT_EQ(best[1], 100);
  EXPECT_EQ(best[4], -40);
  EXPECT_EQ(best[0], 8);
  EXPECT_EQ(r.settingsTried, evaluated.size());  // each setting counted once
  EXPECT_EQ(r.met, r.settingsTried);
  for (const std::string& line : r.edges) EXPECT_EQ(line.rfind("warning", 0), std::string::npos) << line;
}

// A best at the end of what the library acts on is said, not warned of.
TEST(Search, SaysWhenTheBestIsAtTheEndOfAKeysRange) {
  Plan plan = PlanOf({});
  Evaluate evaluate = [&](const std::vector<Setting>& batch) {
    std::vector<Outcome> out;
    for (const Setting& setting : batch) {
      Outcome o = Made(setting, 0, 0, 0, 0);
      for (int g = 0; g < kGroupCount; ++g) o.figures[kChoosing][g][kSeriesLibrary][kOver] = 100 - setting[0];
      out.push_back(o);
    }
    return out;
  };
  SearchResult r = Search(plan, GridThrough(evaluate), evaluate);
  ASSERT_TRUE(r.best);
  EXPECT_EQ(r.best->setting[0], 64);
  ASSERT_FALSE(r.edges.empty());
  EXPECT_EQ(r.edges[0], "smoothQueueSize 64 is at the end of the values that change what the library does (1..64)");
  for (const std::string& line : r.edges) EXPECT_EQ(line.rfind("warning", 0), std::string::npos) << line;
}

// The grid's outcomes come from workers or shards in any order: the choice
// and the front are the same whichever, ties going to the setting first in
// the grid's order. Here the objective and lag depend on two keys only, so
// most settings tie with others.
TEST(Search, ChoiceDoesNotDependOnTheOrderOfTheGrid) {
  Plan plan = PlanOf({Limit{kLagP95, 6, -1, 1, "6"}});
  plan.tolerancePercent = 20;
  Evaluate evaluate = [](const std::vector<Setting>& batch) {
    std::vector<Outcome> out;
    for (const Setting& s : batch) {
      double lag = s[3] > 3 ? 8 : 4;
      Outcome o = Made(s, lag, lag, 10.0 + s[0], 10.0 + s[0]);
      for (int g = 0; g < kGroupCount; ++g) o.figures[kChoosing][g][kSeriesLibrary][kOver] = 100.0 / s[0];
      out.push_back(o);
    }
    return out;
  };
  EvaluateGrid forward = [&](const Grid& grid, const std::function<void(uint64_t, const Outcome&)>& each) {
    for (uint64_t n = 1; n <= grid.Count(); ++n) each(n, evaluate({grid.At(n)})[0]);
  };
  SearchResult a = Search(plan, forward, evaluate);
  SearchResult b = Search(plan, GridThrough(evaluate), evaluate);
  ASSERT_TRUE(a.best && b.best);
  EXPECT_EQ(a.best->setting, b.best->setting);
  EXPECT_EQ(a.settingsTried, b.settingsTried);
  ASSERT_EQ(a.front.size(), b.front.size());
  for (size_t i = 0; i < a.front.size(); ++i) EXPECT_EQ(a.front[i].setting, b.front[i].setting) << i;
}

}  // namespace
}  // namespace kvsim
