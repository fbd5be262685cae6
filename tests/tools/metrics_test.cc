// The figures of what the user would have seen, on a trace worked by hand.
#include "Metrics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Trace.h"

namespace kvsim {
namespace {

// 14 measurements 1 s apart under Android's LTE boundaries (-128 -118 -108
// -98 dBm): a level is the number of boundaries at or above the value in the
// library's units, so 100 is level 3, 97 level 4, 112 level 2. The library
// series is given as the replay would record it: reported values and which
// measurements were passed on (P).
//
//  i   raw  P  | raw  hyst  avg  lib  ref
//  0   100  P  |  3    3     3    3    3   median 97,100,100,100,112 = 100
//  1   100     |  3    3     3    3    3   (100+100)/2
//  2    97  P  |  4    3     3    4    3   hyst: 97 is only 1 dB past 98; avg 99
//  3   100     |  3    3     3    4    3   avg 99.25; median (100+112)/2 = 106
//  4   112     |  2    2     3    4    2   hyst: 112-108 > 2; avg 101.8
//  5   112     |  2    2     3    4    2   avg 104.2
//  6   112     |  2    2     3    4    2   avg 106.6
//  7   112  P  |  2    2     2    2    2   avg 109.6
//  8   112     |  2    2     2    2    2
//  9   112     |  2    2     2    2    2
// 10   100  P  |  3    3     2    3    2   hyst: 108-100 > 2; avg 109.6; median
//                                          of 100,100,100,112 x5 = 112
// 11     -     |  -    -     -    3    -   the library keeps its last report
// 12   100     |  3    3     3    3    3   avg (112+112+100+100)/4 = 106;
//                                          median (100+112)/2
// 13   100     |  3    3     3    3    3   avg 103; median 100
const std::vector<StreamPoint> kTrace = [] {
  const int32_t raw[] = {100, 100, 97, 100, 112, 112, 112, 112, 112, 112, 100, kAbsent, 100, 100};
  const bool passed[] = {true, false, true, false, false, false, false, true, false, false, true, false, false, false};
  std::vector<StreamPoint> points;
  for (int i = 0; i < 14; ++i) points.push_back(StreamPoint{i * 1000LL, raw[i], raw[i], passed[i]});
  return points;
}();

TEST(Metrics, LevelsOfEachSeriesAndTheReference) {
  const int expected[14][5] = {{3, 3, 3, 3, 3}, {3, 3, 3, 3, 3},     {4, 3, 3, 4, 3}, {3, 3, 3, 4, 3}, {2, 2, 3, 4, 2},
                               {2, 2, 3, 4, 2}, {2, 2, 3, 4, 2},     {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2},
                               {3, 3, 2, 3, 2}, {-1, -1, -1, 3, -1}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}};
  std::vector<PointLevels> levels = LevelsOf(kTrace, kAndroidLteThresholds);
  ASSERT_EQ(levels.size(), 14u);
  for (size_t i = 0; i < levels.size(); ++i) {
    for (int s = 0; s < kSeriesCount; ++s)
      EXPECT_EQ(levels[i].shown[s], expected[i][s]) << "i " << i << " " << kSeriesNames[s];
    EXPECT_EQ(levels[i].reference, expected[i][4]) << "i " << i;
  }
}

// 13 measurements with a raw value, 1 s each: 13/3600 h. Against the
// reference: raw is one level high at 2 and 10; hysteresis at 10; average
// at 4, 5, 6; the library at 2, 3, 10 by one and at 4, 5, 6 by two (9).
// Sustained drops: at 3 (below 4 until the gap at 11: 8 s) and at 4 (below
// 3 until 10: 6 s). Lags: raw and hysteresis 0 and 0; average 0 (level 3 at
// 3) and 3 s (level 2 at 7); the library 4 s and 3 s (level 2 at 7).
TEST(Metrics, FiguresOfEachSeries) {
  struct Expected {
    long changes;
    double absError, over;
    double lagMedian, lagP95;
    double passed;
  };
  const Expected expected[kSeriesCount] = {
      {4, 2, 2, 0, 0, 1},         // raw: 3->4, 4->3, 3->2, 2->3
      {2, 1, 1, 0, 0, 1},         // hysteresis: 3->2, 2->3
      {1, 3, 3, 0, 3, 1},         // average: 3->2; lags 0, 3
      {3, 9, 9, 3, 4, 4.0 / 13},  // library: 3->4, 4->2, 2->3; lags 3, 4; passed 0, 2, 7, 10
  };
  StreamFigures figures = MeasureStream(kTrace, kAndroidLteThresholds);
  const double hours = 13.0 / 3600;
  for (int s = 0; s < kSeriesCount; ++s) {
    SCOPED_TRACE(kSeriesNames[s]);
    const SeriesFigures& f = figures.series[s];
    const Expected& e = expected[s];
    EXPECT_DOUBLE_EQ(f.Hours(), hours);
    EXPECT_EQ(f.changes, e.changes);
    EXPECT_DOUBLE_EQ(f.ChangesPerHour(), e.changes / hours);
    EXPECT_DOUBLE_EQ(f.MeanError(), e.absError / 13);
    EXPECT_DOUBLE_EQ(f.OverPerHour(), e.over / hours);
    EXPECT_EQ(f.drops, 2);
    EXPECT_DOUBLE_EQ(f.MissedPercent(), 0.0);
    EXPECT_DOUBLE_EQ(f.LagMedian(), e.lagMedian);
    EXPECT_DOUBLE_EQ(f.LagP95(), e.lagP95);
    EXPECT_DOUBLE_EQ(f.PassedPercent(), 100 * e.passed);
  }
}

// A drop the library never shows before the raw level comes back, and one
// shorter than 5 s that does not count.
//  t   raw  P  | raw lib
//  0   100  P  |  3   3
//  1   112     |  2   3   below 3 at t 1 and 4: 4 s, as the gap 1 -> 4
//  4   112     |  2   3   counts 3 s; not sustained
//  5   100  P  |  3   3
//  6   112     |  2   3   below 3 at t 6 to 10: 5 s, sustained, and the
//  ...                    library's level stays 3: never shown
// 10   112     |  2   3
// 11   100     |  3   3
TEST(Metrics, UnshownAndShortDropsAndLongGaps) {
  std::vector<StreamPoint> trace;
  auto add = [&](long long s, int32_t raw, bool passed) { trace.push_back(StreamPoint{s * 1000, raw, raw, passed}); };
  add(0, 100, true);
  add(1, 112, false);
  add(4, 112, false);
  add(5, 100, true);
  for (long long s = 6; s <= 10; ++s) add(s, 112, false);
  add(11, 100, false);
  SeriesFigures lib = MeasureStream(trace, kAndroidLteThresholds).series[kSeriesLibrary];
  EXPECT_DOUBLE_EQ(lib.measuredS, 12.0);  // 0 to 11, and the last one's typical 1 s
  EXPECT_EQ(lib.drops, 1);
  EXPECT_TRUE(std::isnan(lib.LagMedian()));
  EXPECT_DOUBLE_EQ(FigureOf(lib, kMissed), 100.0);
}

// A measurement every 2 s counts 2 s each, a gap no more than that: 100
// measurements, the level changing 9 times, are 200 s and 162 changes an
// hour; a gap of 60 s after them adds 2 s, not 60.
TEST(Metrics, WeightsFollowTheMedianInterval) {
  std::vector<StreamPoint> trace;
  for (long long i = 0; i < 100; ++i) {
    int32_t raw = i % 2 == 1 || i >= 9 ? 100 : 112;  // level 3, 2 at the even ones before 9
    trace.push_back(StreamPoint{i * 2000, raw, raw, true});
  }
  SeriesFigures raw = MeasureStream(trace, kAndroidLteThresholds).series[kSeriesRaw];
  EXPECT_DOUBLE_EQ(raw.measuredS, 200.0);
  EXPECT_EQ(raw.changes, 9);
  EXPECT_DOUBLE_EQ(raw.ChangesPerHour(), 162.0);
  trace.push_back(StreamPoint{trace.back().timeMs + 60000, 112, 112, true});
  EXPECT_DOUBLE_EQ(MeasureStream(trace, kAndroidLteThresholds).series[kSeriesRaw].measuredS, 202.0);
}

// A log of one measurement a second that skips a second now and then: the
// phone kept showing its bars, so a 2 s gap counts 2 s; a gap over the cap
// (5 s) counts the typical 1 s and ends a stretch, across which no level
// change counts.
TEST(Metrics, SkippedSecondsCountUpToTheCap) {
  std::vector<StreamPoint> trace;
  for (long long s : {0, 1, 2, 4, 5, 7, 8, 9}) trace.push_back(StreamPoint{s * 1000, 100, 100, true});
  SeriesFigures raw = MeasureStream(trace, kAndroidLteThresholds).series[kSeriesRaw];
  EXPECT_DOUBLE_EQ(raw.measuredS, 10.0);  // 9 s to the last, which counts 1 s
  trace.push_back(StreamPoint{20000, 112, 112, true});  // 11 s later, a level lower
  trace.push_back(StreamPoint{21000, 112, 112, true});
  std::vector<PointLevels> levels = LevelsOf(trace, kAndroidLteThresholds);
  EXPECT_TRUE(levels[8].stretchStart);
  EXPECT_DOUBLE_EQ(levels[7].weightS, 1.0);
  EXPECT_EQ(levels[8].reference, 2);  // the median of 112, 112 alone
  raw = MeasureStream(trace, kAndroidLteThresholds).series[kSeriesRaw];
  EXPECT_DOUBLE_EQ(raw.measuredS, 12.0);
  EXPECT_EQ(raw.changes, 0);
}

// Whether a drop is sustained and its lag are taken on one clock: a drop
// over three measurements 2 s apart lasts 6 s, and the library showing it
// at the third is a lag of 4 s.
//  t 0..9: raw 100 (level 3), passed at 0; t 10, 12, 14: raw 112 (level 2),
//  passed at 14; t 16..25: raw 100, none passed.
TEST(Metrics, ADropIsSustainedAndLagsOnOneClock) {
  std::vector<StreamPoint> trace;
  for (long long s = 0; s < 10; ++s) trace.push_back(StreamPoint{s * 1000, 100, 100, s == 0});
  for (long long s : {10, 12, 14}) trace.push_back(StreamPoint{s * 1000, 112, 112, s == 14});
  for (long long s = 16; s < 26; ++s) trace.push_back(StreamPoint{s * 1000, 100, 100, false});
  SeriesFigures lib = MeasureStream(trace, kAndroidLteThresholds).series[kSeriesLibrary];
  EXPECT_EQ(lib.drops, 1);
  ASSERT_EQ(lib.Shown(), 1);
  EXPECT_EQ(lib.lagsMs.begin()->first, 4000);
  // A gap over the cap ends the drop: at 10 and 11 it lasts 2 s, and the
  // measurements after the gap start a stretch with no level before them.
  std::vector<StreamPoint> gapped;
  for (long long s = 0; s < 10; ++s) gapped.push_back(StreamPoint{s * 1000, 100, 100, true});
  for (long long s : {10, 11, 18, 19, 20}) gapped.push_back(StreamPoint{s * 1000, 112, 112, true});
  for (long long s = 21; s < 26; ++s) gapped.push_back(StreamPoint{s * 1000, 100, 100, true});
  EXPECT_EQ(MeasureStream(gapped, kAndroidLteThresholds).series[kSeriesRaw].drops, 0);
}

// The library holding a weaker report than the reference shows is
// under-statement: here level 2 against 3 for 10 s; the raw series has none.
TEST(Metrics, UnderStatement) {
  std::vector<StreamPoint> trace;
  for (long long s = 0; s < 10; ++s) trace.push_back(StreamPoint{s * 1000, 100, 112, s == 0});
  StreamFigures figures = MeasureStream(trace, kAndroidLteThresholds);
  EXPECT_DOUBLE_EQ(figures.series[kSeriesLibrary].underLs, 10.0);
  EXPECT_DOUBLE_EQ(figures.series[kSeriesLibrary].UnderPerHour(), 3600.0);
  EXPECT_DOUBLE_EQ(figures.series[kSeriesLibrary].overLs, 0.0);
  EXPECT_DOUBLE_EQ(figures.series[kSeriesRaw].underLs, 0.0);
}

// Nearest rank: of 20 lags the 95th percentile is the 19th, of 21 the 20th.
TEST(Metrics, PercentileIsTheNearestRank) {
  SeriesFigures f;
  for (int i = 1; i <= 20; ++i) f.AddLag(i * 1000);
  EXPECT_DOUBLE_EQ(f.LagP95(), 19.0);
  EXPECT_DOUBLE_EQ(f.LagMedian(), 10.0);
  f.AddLag(21000);
  EXPECT_DOUBLE_EQ(f.LagP95(), 20.0);
  EXPECT_DOUBLE_EQ(f.LagMedian(), 11.0);
}

TEST(Metrics, PooledFiguresWeighEachMeasurementAlike) {
  StreamFigures one = MeasureStream(kTrace, kAndroidLteThresholds);
  StreamFigures pooled = one;
  pooled.Add(MeasureStream(std::vector<StreamPoint>(kTrace.begin(), kTrace.begin() + 4), kAndroidLteThresholds));
  const SeriesFigures& lib = pooled.series[kSeriesLibrary];
  // The first 4 measurements on their own: 4 s; the library shows 3, 3, 4, 4
  // against a reference of 3 throughout (medians of 97, 100, 100, 100): one
  // change, an error of 2 level-seconds; 2 of 4 passed on; the fall at 3
  // lasts 1 s, no drop.
  EXPECT_DOUBLE_EQ(lib.measuredS, 17.0);
  EXPECT_EQ(lib.changes, 4);
  EXPECT_DOUBLE_EQ(lib.MeanError(), 11.0 / 17);
  EXPECT_DOUBLE_EQ(lib.PassedPercent(), 600.0 / 17);
  EXPECT_EQ(lib.drops, 2);
}

}  // namespace
}  // namespace kvsim
