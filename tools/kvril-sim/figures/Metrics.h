// What the user would have seen: the signal level (0 to the number of
// thresholds) shown by four series over one stream of measurements (one
// file, slot and RAT), judged against a reference level.
//
//   raw         the level of each raw value
//   hysteresis  the level changes only when the value is more than 2 dB past
//               a boundary (up: boundary - value > 2; down: value - boundary
//               > 2, in the library's units); it starts at the raw level
//   average     the level of the mean of the values present among the last 5
//               measurements (this one included)
//   library     the level of the library's last report: updated only by a
//               measurement that is passed on (needReport, or smoothing off)
//   reference   the level of the median of the values present among the 10
//               measurements around this one (5 before, 4 after; the mean of
//               the middle two for an even count)
// Raw, hysteresis, average and reference have no level where the raw value
// is absent; the library keeps its last report across such measurements.
//
// Each measurement counts for the time to the next one of its stream, at
// most the stream's median interval (the upper middle one of an even count;
// 1 s for a stream without one), which the last one counts for too: a gap
// in the log is not time the user saw, while a log of one measurement every
// 2 s counts its whole time. A stream's hours are those of the measurements
// with a raw value. The figures of a series:
//   changes    a level different from the one at the measurement before
//              (both with a level), per hour
//   error      mean |shown - reference| in levels, over the time both have one
//   over       level-seconds per hour shown above the reference:
//              sum of max(0, shown - reference) times the time
//   drop       a sustained drop: the raw level falls below the level at the
//              measurement before (P) and stays below P, with a raw value,
//              for 5 s or more. Its lag: the time from the fall to the first
//              measurement of that run whose shown level is below P; a drop
//              is shown when there is one. Lags: median and 95th percentile
//              (nearest rank) of the drops shown
//   passed     share of the measurements with a raw value that are passed
//              on; raw, hysteresis and average pass on every one
// Figures add up over streams (files, and LTE with NR) before the ratios are
// taken, so pooled figures weigh each measurement alike.
#ifndef KVRIL_TOOLS_SIM_METRICS_H
#define KVRIL_TOOLS_SIM_METRICS_H

#include <cstdint>
#include <string>
#include <vector>

#include "Trace.h"

namespace kvsim {

enum Series { kSeriesRaw, kSeriesHysteresis, kSeriesAverage, kSeriesLibrary, kSeriesCount };
extern const char* const kSeriesNames[kSeriesCount];

// Android's level boundaries (the library's units, weakest first).
extern const std::vector<int> kAndroidLteThresholds;
extern const std::vector<int> kAndroidNrThresholds;

struct StreamPoint {
  long long timeMs;
  int32_t raw;       // the library's units, or kAbsent
  int32_t reported;  // what the library made of it
  bool passed;       // the report was passed on
};

// Per measurement: the level of each series and the reference; -1 for none.
struct PointLevels {
  int shown[kSeriesCount];
  int reference;
};

std::vector<PointLevels> LevelsOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds);

// The library series' level at each measurement: that of its last report
// passed on, -1 before the first.
class LibraryLevel {
 public:
  int Next(const std::vector<int>& thresholds, int32_t reported, bool passed);

 private:
  int32_t held_ = kAbsent;
};

// The additive sums of one series; the figures are taken from them.
struct SeriesFigures {
  double measuredS = 0;  // time with a raw value
  double comparedS = 0;  // time with both a shown and a reference level
  long changes = 0;
  double absErrorLs = 0;  // level-seconds
  double overLs = 0;
  long drops = 0;
  long measurements = 0;  // with a raw value
  long passed = 0;
  std::vector<double> lagsS;  // of the drops shown

  void Add(const SeriesFigures& other);
  double Hours() const { return measuredS / 3600.0; }
  double ChangesPerHour() const;
  double MeanError() const;
  double OverPerHour() const;
  double ShownShare() const;   // of the drops
  double PassedShare() const;  // of the measurements
  double LagMedian() const { return Percentile(0.5); }
  double LagP95() const { return Percentile(0.95); }
  // Nearest rank; 0 without a drop shown.
  double Percentile(double p) const;
};

// The figures of each series of one stream: one slot's values of one RAT.
struct StreamFigures {
  SeriesFigures series[kSeriesCount];
  void Add(const StreamFigures& other);
};

StreamFigures MeasureStream(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds);

// What does not depend on the library's settings, taken once per stream:
// the weights, the raw and reference levels, the sustained drops, and the
// figures of the raw, hysteresis and average series. A replay under any
// settings then adds only the library series (SeriesOf).
struct StreamBasis {
  struct Drop {
    size_t start;  // the measurement of the fall
    size_t end;    // one past the last measurement below `before`
    int before;    // the raw level before the fall
  };
  std::vector<int> thresholds;
  std::vector<long long> timeMs;
  std::vector<double> weightS;
  std::vector<int8_t> rawLevel;   // -1 where the raw value is absent
  std::vector<int8_t> reference;  // -1 where the raw value is absent
  std::vector<Drop> drops;
  SeriesFigures fixed[kSeriesLibrary];  // raw, hysteresis, average
};

StreamBasis BasisOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds);
// A series' figures from its level at each measurement of the basis's
// stream (-1 for none) and the measurements with a raw value it passed on.
SeriesFigures SeriesOf(const StreamBasis& basis, const std::vector<int8_t>& shown, long passed);

// The figures by name, as the command line names them: changes, error,
// over, lag-median, lag-p95, missed (share of drops not shown), passed.
inline constexpr int kFigureCount = 7;
extern const char* const kFigureNames[kFigureCount];
bool IsFigureName(const std::string& name);
// NaN where there is nothing to measure (no drop shown for a lag).
double FigureOf(const SeriesFigures& f, const std::string& name);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_METRICS_H
