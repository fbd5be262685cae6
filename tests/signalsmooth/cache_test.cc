// KvSignalSmoothCache on its own: each case drives one cache through a run of
// raw values and checks the value to report, the window and the release flag.
#include <android/log.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrSignalSmooth.h"
#include "LogCapture.h"
#include "SmoothTest.h"

namespace {

using kvtest::kInv;
using kvtest::PLine;
using Ints = std::vector<int>;

// A larger value is a weaker signal, so the list falls while the level rises: 120 is the weakest
// value of level 1 and 97 the weakest of level 5.
const Ints kDefaultThresholds = {120, 115, 110, 105, 97};

// One call and the state it must leave. The cache does not move its own last report, so steps
// without `report` are all measured against the same earlier value, as happens when the processor
// suppresses a report.
struct Step {
  int in;
  int out;
  Ints window;            // the window after the step
  bool released = false;  // IsMaxDescendCountReached() after the step
  bool report = false;    // the processor then takes `out` as last report
};

struct CacheCase {
  const char* name;
  int lastReport;
  Ints window;
  Ints thresholds;  // empty: level smoothing stays off
  std::vector<Step> steps;
};

void RunCase(const CacheCase& c) {
  SCOPED_TRACE(c.name);
  KvSignalSmoothCache cache(0, 0);
  if (!c.thresholds.empty()) cache.SetStrengthThresholds(c.thresholds);
  cache.UpdateLastReportStrength(c.lastReport);
  // GetSigQueue returns the live queue, so assigning to it seeds the window and a case can start
  // in the middle of a run.
  cache.GetSigQueue() = c.window;
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + " in " + std::to_string(s.in));
    EXPECT_EQ(cache.SignalSmoothProcess(s.in), s.out);
    EXPECT_EQ(cache.GetSigQueue(), s.window);
    EXPECT_EQ(cache.IsMaxDescendCountReached(), s.released);
    // Comes after the three checks, so that they see the state the step itself left. The new last
    // report counts from the next step on.
    if (s.report) cache.UpdateLastReportStrength(s.out);
  }
}

// Five held-back samples of `value` against a last report of `last`.
std::vector<Step> Hold5(int value, int last, const Ints& window) {
  // The default release count is six, so after these five the next descending sample is the one
  // that releases. While samples are held the output repeats the last report and the window stays
  // as it was.
  return std::vector<Step>(5, Step{value, last, window});
}

// Joins runs in order, so that a case reads as hold, release and aftermath. The cache lives
// through the whole list, and the state carried across the joints is what these cases test.
std::vector<Step> Concat(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(SmoothCache, DeltaRules) {
  // Delta is the last report minus the new value. Up to 3 and down to -4 the value joins the
  // window and the truncated mean is returned: 100 and 97 give 197 / 2 = 98. From 4 up the value
  // is returned as it is and overwrites the window's entries. From -5 down it is held back. With
  // no valid last report there is no delta, so the value is averaged in however far off it is.
  const std::vector<CacheCase> cases = {
      {"first value after an invalid report is averaged in", kInv, {}, {}, {{100, 100, {100}}}},
      {"first value joins a seeded window, delta not looked at", kInv, {90, 90, 90}, {}, {{110, 95, {90, 90, 90, 110}}}},
      {"delta -2 is ordinary", 100, {100}, {}, {{102, 101, {100, 102}}}},
      {"delta -4 is ordinary", 100, {100}, {}, {{104, 102, {100, 104}}}},
      {"delta -5 is held back, window untouched", 100, {100}, {}, {{105, 100, {100}}}},
      {"delta 3 is ordinary, average truncated", 100, {100}, {}, {{97, 98, {100, 97}}}},
      {"delta 4 is a quick ascend", 100, {100, 101}, {}, {{96, 96, {96, 96}}}},
      {"quick ascend keeps an empty window empty", 100, {}, {}, {{96, 96, {}}}},
      {"invalid input empties the window; then a window of one",
       100,
       {100, 101},
       {},
       {{kInv, kInv, {}}, {101, 101, {101}}}},
      {"window keeps the last eight",
       100,
       {},
       {},
       {{100, 100, {100}},
        {101, 100, {100, 101}},
        {102, 101, {100, 101, 102}},
        {101, 101, {100, 101, 102, 101}},
        {100, 100, {100, 101, 102, 101, 100}},
        {99, 100, {100, 101, 102, 101, 100, 99}},
        {100, 100, {100, 101, 102, 101, 100, 99, 100}},
        {101, 100, {100, 101, 102, 101, 100, 99, 100, 101}},
        {102, 100, {101, 102, 101, 100, 99, 100, 101, 102}}}},
  };
  for (const CacheCase& c : cases) RunCase(c);
}

TEST(SmoothCache, DescendHoldBackAndRelease) {
  // Held samples are summed and counted apart from the window, which is overwritten at its old
  // size only on release. A value that is not a descend starts the count again: after three
  // samples of 130 and one 101, six samples of 110 are needed. Had the 130s been kept, the third
  // 110 would have released, with a higher mean.
  const std::vector<CacheCase> cases = {
      {"sixth sample releases and fills the window; the report clears the flag",
       100,
       {100, 102},
       {},
       Concat({Hold5(110, 100, {100, 102}),
               {{110, 110, {110, 110}, true, true}, {110, 110, {110, 110, 110}}}})},
      {"released value is the truncated mean of the held samples",
       100,
       {100},
       {},
       {{105, 100, {100}},
        {106, 100, {100}},
        {107, 100, {100}},
        {108, 100, {100}},
        {109, 100, {100}},
        {111, 107, {107}, true}}},  // 646 / 6
      {"an ordinary value drops the held samples",
       100,
       {100},
       {},
       Concat({std::vector<Step>(3, Step{130, 100, {100}}),
               {{101, 100, {100, 101}}},
               Hold5(110, 100, {100, 101}),
               {{110, 110, {110, 110}, true}}})},
      {"an invalid value drops the held samples; release on an empty window",
       100,
       {100},
       {},
       Concat({Hold5(110, 100, {100}), {{kInv, kInv, {}}}, Hold5(110, 100, {}), {{110, 110, {}, true}}})},
  };
  for (const CacheCase& c : cases) RunCase(c);
}

// With a list accepted, a release may fall by one level at most. A deeper fall is cut to the
// strongest value of the next level down, one past the threshold: 100 is level 4, whose edge is
// 105, so a fall to 112 is returned as 106, still level 3.
TEST(SmoothCache, LevelSmoothing) {
  // 100 is level 4 of the default list; 112 is level 2.
  const std::vector<Step> limitedTo106 =
      Concat({Hold5(112, 100, {100}), {{112, 106, {106}, true, true}}});
  // A limited fall has not reached the measured value yet, so the next descending sample is not
  // held for another six. From 106, level 3, the value 117 would be level 1 and is cut to 111, the
  // strongest of level 2. A release that was not cut, such as 113, or an ordinary value such as
  // 107 brings the normal holding back.
  const std::vector<CacheCase> cases = {
      {"thresholds unset: a two-level fall passes", 100, {100}, {}, Concat({Hold5(112, 100, {100}), {{112, 112, {112}, true}}})},
      {"one level down passes", 100, {100}, kDefaultThresholds, Concat({Hold5(108, 100, {100}), {{108, 108, {108}, true}}})},
      {"after a limited fall one descend sample is released at once and limited again",
       100,
       {100},
       kDefaultThresholds,
       Concat({limitedTo106, {{117, 111, {111}, true}}})},
      {"after a limited fall a one-level release passes, and holding resumes",
       100,
       {100},
       kDefaultThresholds,
       Concat({limitedTo106, {{113, 113, {113}, true, true}, {120, 113, {113}}}})},
      {"an ordinary value ends the immediate release",
       100,
       {100},
       kDefaultThresholds,
       Concat({limitedTo106, {{107, 106, {106, 107}}, {117, 106, {106, 107}}}})},
      {"four thresholds: level 3 to level 1 is limited to level 2",
       100,
       {100},
       {125, 115, 105, 95},
       Concat({Hold5(120, 100, {100}), {{120, 106, {106}, true}}})},
  };
  for (const CacheCase& c : cases) RunCase(c);
}

// Values outside the convention must not wrap any arithmetic.
TEST(SmoothCache, WideArithmetic) {
  // Each case would change its branch or result with int arithmetic. 2000000000 minus -2000000000
  // is 4000000000, which would wrap to a negative delta and turn the ascend into a descend. The
  // held sum stops at INT_MAX from the second sample on and is still divided by six. In the last
  // case one past the threshold INT_MAX would leave int range, and INT_MAX itself means invalid,
  // so the result stops at INT_MAX - 1.
  const std::vector<CacheCase> cases = {
      {"a delta beyond int range is still an ascend", 2000000000, {}, {}, {{-2000000000, -2000000000, {}}}},
      {"a delta beyond int range is still a descend", -2000000000, {7}, {}, {{2000000000, -2000000000, {7}}}},
      {"the window sum does not wrap", kInv, {2000000000}, {}, {{2000000000, 2000000000, {2000000000, 2000000000}}}},
      {"the held-back sum saturates", 0, {0}, {}, Concat({Hold5(2000000000, 0, {0}), {{2000000000, INT_MAX / 6, {INT_MAX / 6}, true}}})},
      {"the limited value stays below the invalid value", 50, {50}, {100, INT_MAX, 0, 0},
       Concat({Hold5(200, 50, {50}), {{200, INT_MAX - 1, {INT_MAX - 1}, true}}})},
  };
  for (const CacheCase& c : cases) RunCase(c);
}

TEST(SmoothCache, FreshCacheState) {
  KvSignalSmoothCache cache(1, 1);
  EXPECT_EQ(cache.GetSigRat(), 1u);
  EXPECT_EQ(cache.GetLastReportStrength(), kInv);
  EXPECT_TRUE(cache.GetSigQueue().empty());
  EXPECT_FALSE(cache.IsMaxDescendCountReached());
  // With an empty window there is nothing to divide by, so the average is the invalid value.
  EXPECT_EQ(cache.GetAvgStrength(), kInv);
  // The default thresholds are stored (GetLevel uses them) but level
  // smoothing is off until a list is accepted.
  EXPECT_EQ(cache.GetLevel(112), 2);
  EXPECT_EQ(cache.SignalLevelSmooth(130), 130);
}

TEST(SmoothCache, GetLevel) {
  KvSignalSmoothCache cache(0, 0);
  // The level is the number of thresholds the value does not exceed, an equal value included: 116
  // is within 120 only and gives level 1, while 115 is within 120 and 115 and gives level 2.
  // INT_MAX exceeds them all, so an invalid value ranks with the weakest.
  const std::vector<std::pair<int, int>> defaults = {{INT_MAX, 0}, {121, 0}, {120, 1}, {116, 1}, {115, 2}, {111, 2},
                                                     {110, 3},     {106, 3}, {105, 4}, {98, 4},   {97, 5},  {0, 5}};
  for (const auto& [value, level] : defaults) EXPECT_EQ(cache.GetLevel(value), level) << value;
  cache.SetStrengthThresholds({125, 115, 105, 95});
  // Four thresholds end at level 4, so a level means something only together with its list: 105 is
  // level 3 here and level 4 in the default list.
  const std::vector<std::pair<int, int>> four = {{126, 0}, {125, 1}, {106, 2}, {105, 3}, {96, 3}, {95, 4}, {-1, 4}};
  for (const auto& [value, level] : four) EXPECT_EQ(cache.GetLevel(value), level) << value;
}

TEST(SmoothCache, SetStrengthThresholdsAcceptsFourOrFive) {
  kvtest::LogCapture log;
  KvSignalSmoothCache cache(1, 1);
  // Sizes 0, 3 and 6 lie on both sides of the accepted four and five. Each rejected list costs one
  // error line and leaves the stored thresholds alone.
  for (const Ints& bad : {Ints{}, Ints{120, 115, 110}, Ints{130, 120, 115, 110, 105, 97}}) {
    cache.SetStrengthThresholds(bad);
  }
  EXPECT_EQ(kvtest::PLines(log), (std::vector<PLine>(3, {ANDROID_LOG_ERROR, "RILH[1] Invalid strength thresholds"})));
  EXPECT_EQ(cache.GetLevel(97), 5);  // defaults still stored
  // Gives the next call a valid level to fall from. From 100 to 130 is level 4 to level 0 in the
  // default list, which would be cut if level smoothing were on.
  cache.UpdateLastReportStrength(100);
  EXPECT_EQ(cache.SignalLevelSmooth(130), 130);  // and level smoothing still off

  log.Clear();
  cache.SetStrengthThresholds({125, 115, 105, 95});
  EXPECT_EQ(kvtest::PLines(log), (std::vector<PLine>{{ANDROID_LOG_INFO, "RILH[1] RAT:1, Signal Thresholds[0]: 125"},
                                                     {ANDROID_LOG_INFO, "RILH[1] RAT:1, Signal Thresholds[1]: 115"},
                                                     {ANDROID_LOG_INFO, "RILH[1] RAT:1, Signal Thresholds[2]: 105"},
                                                     {ANDROID_LOG_INFO, "RILH[1] RAT:1, Signal Thresholds[3]: 95"}}));
  // Shows that the new list replaced the defaults, in which 95 would be level 5.
  EXPECT_EQ(cache.GetLevel(95), 4);
  log.Clear();
  EXPECT_EQ(cache.SignalLevelSmooth(130), 106);  // level 3 to level 0 becomes level 2
  EXPECT_EQ(kvtest::PLines(log), (std::vector<PLine>{{ANDROID_LOG_INFO, "RILH[1] Handle signal level smooth, result is: 106"}}));
}

TEST(SmoothCache, FillSigQueueKeepsTheSize) {
  KvSignalSmoothCache cache(0, 0);
  // Filling overwrites the entries that are there and adds none. This agrees with the cases above
  // in which a quick ascend or a release on an empty window leaves it empty.
  cache.FillSigQueue(5);
  EXPECT_TRUE(cache.GetSigQueue().empty());
  cache.GetSigQueue() = {1, 2, 3};
  cache.FillSigQueue(5);
  EXPECT_EQ(cache.GetSigQueue(), (Ints{5, 5, 5}));
}

// Outside beta builds only the average line is written.
TEST(SmoothCache, CommercialBuildLogsOnlyTheAverage) {
  kvtest::ResetHost();
  kvtest::LogCapture log;
  KvSignalSmoothCache cache(0, 1);
  cache.UpdateLastReportStrength(100);
  cache.SignalSmoothProcess(105);  // held back: no average taken
  // The held 105 never entered the window, so this sample stands alone in it and the average is
  // 101 although the last report is 100.
  cache.SignalSmoothProcess(101);
  cache.PrintfSigQueue();
  EXPECT_EQ(kvtest::PLines(log), (std::vector<PLine>{{ANDROID_LOG_DEBUG, "[0]: rat[1] AvgStrength = 101"}}));
  log.Clear();
  EXPECT_EQ(KvSignalSmoothCache(2, 0).GetAvgStrength(), kInv);
  EXPECT_EQ(kvtest::PLines(log), (std::vector<PLine>{{ANDROID_LOG_DEBUG, "[2]: rat[0] AvgStrength = 2147483647"}}));
}

TEST(SmoothCache, BetaBuildTracesEveryStep) {
  kvtest::ResetHost();
  kvtest::SetProp("ro.logsystem.usertype", "3");
  kvtest::LogCapture log;
  KvSignalSmoothCache cache(1, 1);
  cache.UpdateLastReportStrength(100);
  cache.GetSigQueue() = {100};
  const PLine settings = {ANDROID_LOG_DEBUG, "mQuickAscendCriteria = 3, mQuickDescendCriteria = -5, mQuickDescendMaxNum = 6"};

  // A held sample takes no average, so the trace ends with the count and the sum, without a queue
  // or a result line.
  EXPECT_EQ(cache.SignalSmoothProcess(105), 100);
  EXPECT_EQ(kvtest::PLines(log),
            (std::vector<PLine>{
                settings,
                {ANDROID_LOG_DEBUG, "[1]: SignalSmoothProcess enter rat[1] newStrength = 105, delta = -5, mLastReportValue = 100"},
                {ANDROID_LOG_INFO, "[1]: SignalSmoothProcess rat[1] mDescendCount = 1, mDescendSigSum = 105"}}));

  log.Clear();
  // Delta -1 is ordinary: [100,101] gives 201 / 2 = 100. The settings line is written again on
  // each call.
  EXPECT_EQ(cache.SignalSmoothProcess(101), 100);
  EXPECT_EQ(kvtest::PLines(log),
            (std::vector<PLine>{
                settings,
                {ANDROID_LOG_DEBUG, "[1]: SignalSmoothProcess enter rat[1] newStrength = 101, delta = -1, mLastReportValue = 100"},
                {ANDROID_LOG_DEBUG, "[1]: rat[1] AvgStrength = 100"},
                {ANDROID_LOG_INFO, "RILH[1]: rat[1] mSigQueue = [100,101] "},
                {ANDROID_LOG_INFO, "[1]: SignalSmoothProcess rat[1] ret = 100"}}));

  log.Clear();
  cache.GetSigQueue().clear();
  cache.PrintfSigQueue();
  // The traced delta saturates where the true one leaves int range.
  cache.UpdateLastReportStrength(-2000000000);
  // The true delta is -4000000000, below int range, so the trace shows INT_MIN instead.
  cache.SignalSmoothProcess(2000000000);
  EXPECT_TRUE(log.Has(ANDROID_LOG_INFO, "RILH[1]: rat[1] mSigQueue = [] "));
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG,
                      "[1]: SignalSmoothProcess enter rat[1] newStrength = 2000000000, delta = -2147483648, "
                      "mLastReportValue = -2000000000"));
}

}  // namespace
