// What the user would have seen: the signal level (0 to the number of
// thresholds) shown by four series over one stream of measurements (one
// log, slot and RAT), judged against a reference level. The README's
// "Drive-test logs" section states the same definitions for readers who
// implement them on their own; the two are kept word for word alike.
//
// Time. A stream is the measurements of one log and slot, in order, with or
// without a value of the RAT. Each measurement counts for the time to the
// next one of its stream when that is at most kGapCapS (5 s); the last one,
// and one followed by a longer gap, count the stream's typical interval:
// the median of its intervals above 0 and at most the cap (the upper middle
// one of an even count), 1 s when it has none. A gap longer than the cap
// ends a stretch: the phone's bars during it are not known, so no window,
// change or drop reaches across it.
//
// Levels, per measurement with a raw value (none where it is absent):
//   raw         the level of the raw value
//   hysteresis  starts at the raw level at the first raw value of a stretch
//               and after a measurement with none; then moves up only to a
//               level whose boundary the value is more than 2 dB past
//               (boundary - value > 2 in the library's units), down only
//               when the value is more than 2 dB past the boundary below
//   average     the level of the mean of the raw values present among the
//               last 5 measurements of the stretch (this one included)
//   library     the level of the library's last report: updated only by a
//               measurement passed on (needReport, or smoothing off); kept
//               across measurements without a value and across gaps, as
//               the phone kept showing it
//   reference   the level of the median of the raw values present among the
//               10 measurements of the stretch around this one (5 before, 4
//               after; the mean of the middle two for an even count)
// A level is the number of boundaries at or above the value (the library's
// GetLevel), also for a mean or median between two integers.
//
// Figures of a series, per stream:
//   hours      the time of the measurements with a raw value
//   changes    level different from the one at the measurement before in
//              the same stretch (both with a level), per hour
//   error      mean |shown - reference| over the time both have a level
//   over       sum of max(0, shown - reference) times the time, per hour
//   under      sum of max(0, reference - shown) times the time, per hour
//   drop       at measurement i, the raw level below P, the raw level at
//              i-1 in the same stretch; its run: i and the measurements
//              after it in the stretch while each has a raw level below P.
//              Sustained when the run's time is 5 s or more. Its lag: the
//              time of the run's measurements before the first one whose
//              shown level is below P (the same clock as the run's); missed
//              when the run has none
//   missed     percent of the sustained drops missed
//   lag p50, p95  the nearest-rank percentile (the value at rank
//              ceil(p * n), at least 1, of the n lags sorted) of the lags
//              of the drops not missed
//   passed     percent of the measurements with a raw value passed on; raw,
//              hysteresis and average pass on every one
// Sums add up over streams (slots, logs, and for a pooled figure LTE with
// NR) before the ratios are taken, so each measurement weighs alike.
#ifndef KVRIL_TOOLS_SIM_METRICS_H
#define KVRIL_TOOLS_SIM_METRICS_H

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Trace.h"

namespace kvsim {

enum Series { kSeriesRaw, kSeriesHysteresis, kSeriesAverage, kSeriesLibrary, kSeriesCount };
extern const char* const kSeriesNames[kSeriesCount];

// The longest gap a measurement counts for; a longer one ends a stretch.
inline constexpr long long kGapCapMs = 5000;

// Android's level boundaries (the library's units, weakest first).
extern const std::vector<int> kAndroidLteThresholds;
extern const std::vector<int> kAndroidNrThresholds;
// Those of one RAT: the levels of a slot that was handed none.
const std::vector<int>& AndroidThresholdsOf(int rat);

struct StreamPoint {
  long long timeMs;
  int32_t raw;       // the library's units, or kAbsent
  int32_t reported;  // what the library made of it
  bool passed;       // the report was passed on
};

// Per measurement: the level of each series and the reference (-1 for
// none), the time it counts for, and whether it starts a stretch.
// (StreamMeter.h computes them, and every figure.)
struct PointLevels {
  int shown[kSeriesCount];
  int reference;
  double weightS;
  bool stretchStart;
};

std::vector<PointLevels> LevelsOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds);

// The additive sums of one series; the figures are taken from them.
struct SeriesFigures {
  double measuredS = 0;  // time with a raw value
  double comparedS = 0;  // time with both a shown and a reference level
  long changes = 0;
  double absErrorLs = 0;  // level-seconds
  double overLs = 0;
  double underLs = 0;
  long drops = 0;
  long measurements = 0;  // with a raw value
  long passed = 0;
  // The drops not missed, counted by their lag in ms: the percentiles need
  // no more, and a long log has few distinct lags.
  std::map<long long, long> lagsMs;

  void AddLag(long long ms) { ++lagsMs[ms]; }
  long Shown() const;  // drops not missed

  void Add(const SeriesFigures& other);
  double Hours() const { return measuredS / 3600.0; }
  double ChangesPerHour() const;
  double MeanError() const;
  double OverPerHour() const;
  double UnderPerHour() const;
  double MissedPercent() const;  // of the drops
  double PassedPercent() const;  // of the measurements
  double LagMedian() const { return Percentile(50); }
  double LagP95() const { return Percentile(95); }
  // Nearest rank, in whole numbers (rank ceil(percent * n / 100), at least
  // 1); NaN without a drop shown.
  double Percentile(int percent) const;
};

// The figures of each series of one stream: one slot's values of one RAT.
struct StreamFigures {
  SeriesFigures series[kSeriesCount];
  void Add(const StreamFigures& other);
};

// The figures of the measurements from `fromMs` to `toMs` (all by
// default), their levels taken over the whole stream: a window's figures
// are those of its measurements as the whole log shows them.
StreamFigures MeasureStream(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds,
                            long long fromMs = LLONG_MIN, long long toMs = LLONG_MAX);

// What does not depend on the library's settings, taken once per stream:
// the weights and stretches, the raw and reference levels, and the levels
// of the raw, hysteresis and average series. A replay under any settings
// then adds only the library series (SeriesOf).
struct StreamBasis {
  std::vector<int> thresholds;
  std::vector<long long> timeMs;
  std::vector<int32_t> weightMs;  // the typical interval settled
  std::vector<uint8_t> stretchStart;
  std::vector<int8_t> fixed[kSeriesLibrary];  // raw, hysteresis, average; -1 where the raw value is absent
  std::vector<int8_t> reference;              // -1 where the raw value is absent
};

StreamBasis BasisOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds);
// A series' figures over the measurements from `fromMs` to `toMs`, from its
// level at each measurement of the basis's stream (-1 for none) and, for
// the library, whether each was passed on (null: every one was).
SeriesFigures SeriesOf(const StreamBasis& basis, const std::vector<int8_t>& shown,
                       const std::vector<uint8_t>* passed, long long fromMs = LLONG_MIN, long long toMs = LLONG_MAX);

// The figures by name, as the command line names them: changes, error,
// over, under, lag-median, lag-p95, missed, passed (percent for the last
// two, as the limits take them).
enum Figure { kChanges, kError, kOver, kUnder, kLagMedian, kLagP95, kMissed, kPassed, kFigureCount };
extern const char* const kFigureNames[kFigureCount];
int FigureIndex(const std::string& name);  // -1 for none
// NaN where there is nothing to measure (no drop shown for a lag).
double FigureOf(const SeriesFigures& f, int figure);
// The figures of drops, which are missing for a good reason when there is
// no sustained drop.
bool IsDropFigure(int figure);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_METRICS_H
