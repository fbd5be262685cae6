/*
 * Computes the levels and figures of one stream of measurements, and the ratios taken from their
 * sums. BasisOf and LevelsOf push points through a leveler or meter that hands results back some
 * measurements late, so they collect after every Add and again after End, then settle the weights
 * that need the whole stream. SeriesOf runs one series' levels over such a basis, while
 * MeasureStream goes straight from points to figures. SeriesFigures holds additive sums; ratios
 * and percentiles are worked out on demand.
 */
#include "Metrics.h"

#include <algorithm>
#include <cmath>

#include "StreamMeter.h"

namespace kvsim {
namespace {

double Ratio(double a, double b) { return b > 0 ? a / b : NAN; }

}  // namespace

const char* const kSeriesNames[kSeriesCount] = {"raw", "hysteresis", "average", "library"};
// A smaller number is a stronger signal, and a level counts the boundaries at or above the value:
// 100 has 128, 118 and 108 above it, so it is level 3.
const std::vector<int> kAndroidLteThresholds{128, 118, 108, 98};
const std::vector<int> kAndroidNrThresholds{110, 90, 80, 65};

const std::vector<int>& AndroidThresholdsOf(int rat) {
  return rat == kRatLte ? kAndroidLteThresholds : kAndroidNrThresholds;
}

StreamBasis BasisOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  StreamBasis b;
  b.thresholds = thresholds;
  b.timeMs.resize(points.size());
  b.weightMs.resize(points.size());
  b.stretchStart.resize(points.size());
  for (std::vector<int8_t>& series : b.fixed) series.resize(points.size());
  b.reference.resize(points.size());
  std::vector<size_t> typical;
  StreamLeveler leveler(thresholds);
  auto take = [&] {
    for (size_t k = 0; k < leveler.ReadyCount(); ++k) {
      const LeveledPoint& p = leveler.Ready(k);
      b.timeMs[p.index] = p.timeMs;
      b.weightMs[p.index] = static_cast<int32_t>(p.weightMs);
      // A stretch's last measurement has no next one to time it and arrives with weight 0; its
      // index is kept until the typical interval is known.
      if (p.typical) typical.push_back(p.index);
      b.stretchStart[p.index] = p.stretchStart;
      for (int s = 0; s < kSeriesLibrary; ++s) b.fixed[s][p.index] = p.level[s];
      b.reference[p.index] = p.reference;
    }
  };
  for (const StreamPoint& point : points) {
    leveler.Add(point.timeMs, point.raw);
    take();
  }
  leveler.End();
  take();
  // The typical interval is a median over the whole stream, so it is known only after End:
  // measurements at 0, 1000 and 3000 ms weigh 1000, 2000 and 2000.
  for (size_t i : typical) b.weightMs[i] = static_cast<int32_t>(leveler.TypicalMs());
  return b;
}

SeriesFigures SeriesOf(const StreamBasis& b, const std::vector<int8_t>& shown, const std::vector<uint8_t>* passed,
                       long long fromMs, long long toMs) {
  SeriesMeter meter(1);
  // Its typical flag stays false throughout, so the meter takes each weight as it stands and
  // Finish can be given 0.
  LeveledPoint p{};
  for (size_t i = 0; i < shown.size(); ++i) {
    p.index = i;
    p.timeMs = b.timeMs[i];
    p.weightMs = b.weightMs[i];
    p.stretchStart = b.stretchStart[i] != 0;
    for (int s = 0; s < kSeriesLibrary; ++s) p.level[s] = b.fixed[s][i];
    p.reference = b.reference[i];
    const int level = shown[i];
    const bool passedOn = passed == nullptr || (*passed)[i];
    // Points outside the window are added too, as changes and drops look back at the one before. A
    // drop counts when it starts inside, with its whole run even past toMs.
    meter.Add(p, &level, &passedOn, p.timeMs >= fromMs && p.timeMs <= toMs);
  }
  SeriesFigures f;
  meter.Finish(0, &f);  // the basis's weights are settled
  return f;
}

std::vector<PointLevels> LevelsOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  std::vector<PointLevels> out(points.size());
  std::vector<size_t> typical;
  StreamMeter meter(thresholds);
  auto take = [&] {
    for (size_t k = 0; k < meter.ReadyCount(); ++k) {
      out[meter.ReadyPoint(k).index] = meter.Ready(k);
      if (meter.ReadyPoint(k).typical) typical.push_back(meter.ReadyPoint(k).index);
    }
  };
  for (const StreamPoint& point : points) {
    meter.Add(point);
    take();
  }
  meter.End();
  take();
  for (size_t i : typical) out[i].weightS = static_cast<double>(meter.TypicalMs()) / 1000.0;
  return out;
}

StreamFigures MeasureStream(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds,
                            long long fromMs, long long toMs) {
  StreamMeter meter(thresholds);
  // Nothing to collect here: the meter passes ready points on to its own series before Add
  // returns.
  for (const StreamPoint& point : points) meter.Add(point, point.timeMs >= fromMs && point.timeMs <= toMs);
  meter.End();
  return meter.Finish();
}

// Adding sums weighs logs by their time: 2 changes in 1 h and 10 in 4 h give 12 / 5 = 2.4 per
// hour, not the 2.25 of averaged rates.
void SeriesFigures::Add(const SeriesFigures& o) {
  measuredS += o.measuredS;
  comparedS += o.comparedS;
  changes += o.changes;
  absErrorLs += o.absErrorLs;
  overLs += o.overLs;
  underLs += o.underLs;
  drops += o.drops;
  measurements += o.measurements;
  passed += o.passed;
  for (const auto& [ms, count] : o.lagsMs) lagsMs[ms] += count;
}

long SeriesFigures::Shown() const {
  long shown = 0;
  for (const auto& lag : lagsMs) shown += lag.second;
  return shown;
}

double SeriesFigures::ChangesPerHour() const { return Ratio(static_cast<double>(changes), Hours()); }
double SeriesFigures::MeanError() const { return Ratio(absErrorLs, comparedS); }
double SeriesFigures::OverPerHour() const { return Ratio(overLs, Hours()); }
double SeriesFigures::UnderPerHour() const { return Ratio(underLs, Hours()); }
double SeriesFigures::MissedPercent() const {
  return Ratio(100.0 * static_cast<double>(drops - Shown()), static_cast<double>(drops));
}
double SeriesFigures::PassedPercent() const {
  return Ratio(100.0 * static_cast<double>(passed), static_cast<double>(measurements));
}

double SeriesFigures::Percentile(int percent) const {
  const long shown = Shown();
  if (shown == 0) return NAN;
  // The 99 rounds the division up: of 3 lags, percent 50 gives 249 / 100, rank 2, and 95 gives 384
  // / 100, rank 3. The map runs from the shortest lag up, so counting through it finds the rank.
  size_t rank = std::max<size_t>((static_cast<size_t>(percent) * static_cast<size_t>(shown) + 99) / 100, 1);
  size_t seen = 0;
  for (const auto& [ms, count] : lagsMs) {
    seen += static_cast<size_t>(count);
    if (seen >= rank) return static_cast<double>(ms) / 1000.0;
  }
  return NAN;  // not reached: the counts add up to shown
}

void StreamFigures::Add(const StreamFigures& other) {
  for (int s = 0; s < kSeriesCount; ++s) series[s].Add(other.series[s]);
}

// Must keep the order of the Figure enum, since FigureIndex returns the position found here as the
// figure.
const char* const kFigureNames[kFigureCount] = {"changes", "error",   "over",   "under",
                                                "lag-median", "lag-p95", "missed", "passed"};

int FigureIndex(const std::string& name) {
  for (int f = 0; f < kFigureCount; ++f) {
    if (name == kFigureNames[f]) return f;
  }
  return -1;
}

bool IsDropFigure(int figure) { return figure == kLagMedian || figure == kLagP95 || figure == kMissed; }

double FigureOf(const SeriesFigures& f, int figure) {
  switch (figure) {
    case kChanges: return f.ChangesPerHour();
    case kError: return f.MeanError();
    case kOver: return f.OverPerHour();
    case kUnder: return f.UnderPerHour();
    case kLagMedian: return f.LagMedian();
    case kLagP95: return f.LagP95();
    case kMissed: return f.MissedPercent();
    default: return f.PassedPercent();
  }
}

}  // namespace kvsim
