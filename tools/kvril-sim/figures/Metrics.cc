#include "Metrics.h"

#include <algorithm>
#include <cmath>

#include "Trace.h"

namespace kvsim {
namespace {

constexpr double kHysteresisDb = 2;
constexpr size_t kAverageCount = 5;
constexpr size_t kMedianBefore = 5;
constexpr size_t kMedianAfter = 4;
constexpr long long kLoneWeightMs = 1000;  // of a stream with no interval to go by
constexpr double kSustainedS = 5;

// The number of thresholds at or above v: the library's GetLevel for a
// value that may lie between two integers.
int Level(const std::vector<int>& thresholds, double v) {
  int level = 0;
  for (int t : thresholds) level += t >= v ? 1 : 0;
  return level;
}

int Hysteresis(const std::vector<int>& thresholds, int current, double v) {
  if (current < 0) return Level(thresholds, v);
  int up = 0, down = 0;
  for (int t : thresholds) {
    up += t - v > kHysteresisDb ? 1 : 0;
    down += v - t > kHysteresisDb ? 0 : 1;
  }
  return up > current ? up : down < current ? down : current;
}

// Of the few values of a window, sorted in place by insertion.
double Median(double* values, size_t n) {
  for (size_t i = 1; i < n; ++i) {
    for (size_t j = i; j > 0 && values[j - 1] > values[j]; --j) std::swap(values[j - 1], values[j]);
  }
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The stream's typical interval: the median of its intervals above 0 and
// at most the cap (a log of one measurement a second has 1 s, one of a
// measurement every 2 s has 2 s).
long long TypicalIntervalMs(const std::vector<StreamPoint>& points) {
  std::vector<long long> intervals;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    long long gap = points[i + 1].timeMs - points[i].timeMs;
    if (gap > 0 && gap <= kGapCapMs) intervals.push_back(gap);
  }
  if (intervals.empty()) return kLoneWeightMs;
  std::nth_element(intervals.begin(), intervals.begin() + static_cast<long>(intervals.size() / 2), intervals.end());
  return intervals[intervals.size() / 2];
}

double Ratio(double a, double b) { return b > 0 ? a / b : NAN; }

// The time each measurement counts for, and where the stretches start.
void Weigh(const std::vector<StreamPoint>& points, std::vector<PointLevels>& out) {
  double typicalS = static_cast<double>(TypicalIntervalMs(points)) / 1000.0;
  for (size_t i = 0; i < points.size(); ++i) {
    out[i].stretchStart = i == 0 || points[i].timeMs - points[i - 1].timeMs > kGapCapMs;
    bool closed = i + 1 < points.size() && points[i + 1].timeMs - points[i].timeMs <= kGapCapMs;
    out[i].weightS = closed ? static_cast<double>(points[i + 1].timeMs - points[i].timeMs) / 1000.0 : typicalS;
  }
}

}  // namespace

const char* const kSeriesNames[kSeriesCount] = {"raw", "hysteresis", "average", "library"};
const std::vector<int> kAndroidLteThresholds{128, 118, 108, 98};
const std::vector<int> kAndroidNrThresholds{110, 90, 80, 65};

std::vector<PointLevels> LevelsOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  std::vector<PointLevels> out(points.size());
  Weigh(points, out);  // every stretch start first: the reference window looks ahead
  int hysteresis = -1;
  int32_t held = kAbsent;
  size_t stretch = 0;  // where the current stretch starts
  for (size_t i = 0; i < points.size(); ++i) {
    PointLevels& p = out[i];
    std::fill(std::begin(p.shown), std::end(p.shown), -1);
    p.reference = -1;
    if (p.stretchStart) {
      stretch = i;
      hysteresis = -1;
    }
    if (points[i].passed) held = points[i].reported;
    if (held != kAbsent) p.shown[kSeriesLibrary] = Level(thresholds, held);
    int32_t raw = points[i].raw;
    if (raw == kAbsent) {
      hysteresis = -1;
      continue;
    }
    p.shown[kSeriesRaw] = Level(thresholds, raw);
    hysteresis = Hysteresis(thresholds, hysteresis, raw);
    p.shown[kSeriesHysteresis] = hysteresis;
    double sum = 0;
    int count = 0;
    for (size_t j = std::max(stretch, i + 1 > kAverageCount ? i + 1 - kAverageCount : 0); j <= i; ++j) {
      if (points[j].raw == kAbsent) continue;
      sum += points[j].raw;
      ++count;
    }
    p.shown[kSeriesAverage] = Level(thresholds, sum / count);
    double window[kMedianBefore + 1 + kMedianAfter];
    size_t n = 0;
    size_t from = std::max(stretch, i >= kMedianBefore ? i - kMedianBefore : 0);
    for (size_t j = from; j < points.size() && j <= i + kMedianAfter; ++j) {
      if (j > i && out[j].stretchStart) break;
      if (points[j].raw != kAbsent) window[n++] = points[j].raw;
    }
    p.reference = Level(thresholds, Median(window, n));
  }
  return out;
}

StreamFigures MeasureStream(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds,
                            long long fromMs, long long toMs) {
  std::vector<PointLevels> levels = LevelsOf(points, thresholds);
  auto inside = [&](size_t i) { return points[i].timeMs >= fromMs && points[i].timeMs <= toMs; };
  StreamFigures out;
  for (int s = 0; s < kSeriesCount; ++s) {
    SeriesFigures& f = out.series[s];
    for (size_t i = 0; i < points.size(); ++i) {
      if (!inside(i)) continue;
      const PointLevels& p = levels[i];
      int shown = p.shown[s];
      if (points[i].raw != kAbsent) {
        f.measuredS += p.weightS;
        ++f.measurements;
        f.passed += s != kSeriesLibrary || points[i].passed ? 1 : 0;
      }
      if (!p.stretchStart && shown >= 0 && levels[i - 1].shown[s] >= 0 && shown != levels[i - 1].shown[s]) ++f.changes;
      if (shown < 0 || p.reference < 0) continue;
      f.comparedS += p.weightS;
      f.absErrorLs += std::abs(shown - p.reference) * p.weightS;
      f.overLs += std::max(0, shown - p.reference) * p.weightS;
      f.underLs += std::max(0, p.reference - shown) * p.weightS;
    }
    // Sustained drops of the raw level, and when this series showed them.
    for (size_t i = 1; i < points.size(); ++i) {
      int before = levels[i - 1].shown[kSeriesRaw];
      int now = levels[i].shown[kSeriesRaw];
      if (!inside(i) || levels[i].stretchStart || before < 0 || now < 0 || now >= before) continue;
      double runS = 0;
      double lagS = -1;
      for (size_t j = i; j < points.size(); ++j) {
        int raw = levels[j].shown[kSeriesRaw];
        if ((j > i && levels[j].stretchStart) || raw < 0 || raw >= before) break;
        int shown = levels[j].shown[s];
        if (lagS < 0 && shown >= 0 && shown < before) lagS = runS;
        runS += levels[j].weightS;
      }
      if (runS < kSustainedS) continue;
      ++f.drops;
      if (lagS >= 0) f.lagsS.push_back(lagS);
    }
  }
  return out;
}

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
  lagsS.insert(lagsS.end(), o.lagsS.begin(), o.lagsS.end());
}

double SeriesFigures::ChangesPerHour() const { return Ratio(static_cast<double>(changes), Hours()); }
double SeriesFigures::MeanError() const { return Ratio(absErrorLs, comparedS); }
double SeriesFigures::OverPerHour() const { return Ratio(overLs, Hours()); }
double SeriesFigures::UnderPerHour() const { return Ratio(underLs, Hours()); }
double SeriesFigures::MissedPercent() const {
  return Ratio(100.0 * static_cast<double>(drops - static_cast<long>(lagsS.size())), static_cast<double>(drops));
}
double SeriesFigures::PassedPercent() const {
  return Ratio(100.0 * static_cast<double>(passed), static_cast<double>(measurements));
}

double SeriesFigures::Percentile(int percent) const {
  if (lagsS.empty()) return NAN;
  std::vector<double> sorted = lagsS;
  std::sort(sorted.begin(), sorted.end());
  size_t rank = (static_cast<size_t>(percent) * sorted.size() + 99) / 100;
  return sorted[std::max<size_t>(rank, 1) - 1];
}

void StreamFigures::Add(const StreamFigures& other) {
  for (int s = 0; s < kSeriesCount; ++s) series[s].Add(other.series[s]);
}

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
