#include "Metrics.h"

#include <algorithm>
#include <cmath>

#include "Trace.h"

namespace kvsim {
namespace {

constexpr double kHysteresisDb = 2;
constexpr int kAverageCount = 5;
constexpr int kMedianBefore = 5;
constexpr int kMedianAfter = 4;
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

// The median of the stream's intervals longer than 0 (a log of one
// measurement a second has 1 s, one of a measurement every 2 s has 2 s).
long long MedianIntervalMs(const std::vector<StreamPoint>& points) {
  std::vector<long long> intervals;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (points[i + 1].timeMs > points[i].timeMs) intervals.push_back(points[i + 1].timeMs - points[i].timeMs);
  }
  if (intervals.empty()) return kLoneWeightMs;
  std::nth_element(intervals.begin(), intervals.begin() + static_cast<long>(intervals.size() / 2), intervals.end());
  return intervals[intervals.size() / 2];
}

double Ratio(double a, double b) { return b > 0 ? a / b : NAN; }

}  // namespace

const char* const kSeriesNames[kSeriesCount] = {"raw", "hysteresis", "average", "library"};
const std::vector<int> kAndroidLteThresholds{128, 118, 108, 98};
const std::vector<int> kAndroidNrThresholds{110, 90, 80, 65};

std::vector<PointLevels> LevelsOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  std::vector<PointLevels> out(points.size());
  int hysteresis = -1;
  int32_t held = kAbsent;
  for (size_t i = 0; i < points.size(); ++i) {
    PointLevels& p = out[i];
    std::fill(std::begin(p.shown), std::end(p.shown), -1);
    p.reference = -1;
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
    for (size_t j = i + 1 > kAverageCount ? i + 1 - kAverageCount : 0; j <= i; ++j) {
      if (points[j].raw == kAbsent) continue;
      sum += points[j].raw;
      ++count;
    }
    p.shown[kSeriesAverage] = Level(thresholds, sum / count);
    double window[kMedianBefore + 1 + kMedianAfter];
    size_t n = 0;
    size_t from = i >= kMedianBefore ? i - kMedianBefore : 0;
    size_t to = std::min(points.size() - 1, i + kMedianAfter);
    for (size_t j = from; j <= to; ++j) {
      if (points[j].raw != kAbsent) window[n++] = points[j].raw;
    }
    p.reference = Level(thresholds, Median(window, n));
  }
  return out;
}

StreamFigures MeasureStream(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  std::vector<PointLevels> levels = LevelsOf(points, thresholds);
  long long capMs = MedianIntervalMs(points);
  std::vector<double> weightS(points.size(), static_cast<double>(capMs) / 1000.0);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    weightS[i] = static_cast<double>(std::min(points[i + 1].timeMs - points[i].timeMs, capMs)) / 1000.0;
  }
  StreamFigures out;
  for (int s = 0; s < kSeriesCount; ++s) {
    SeriesFigures& f = out.series[s];
    for (size_t i = 0; i < points.size(); ++i) {
      int shown = levels[i].shown[s];
      int reference = levels[i].reference;
      if (points[i].raw != kAbsent) {
        f.measuredS += weightS[i];
        ++f.measurements;
        f.passed += s != kSeriesLibrary || points[i].passed ? 1 : 0;
      }
      if (i > 0 && shown >= 0 && levels[i - 1].shown[s] >= 0 && shown != levels[i - 1].shown[s]) ++f.changes;
      if (shown < 0 || reference < 0) continue;
      f.comparedS += weightS[i];
      f.absErrorLs += std::abs(shown - reference) * weightS[i];
      f.overLs += std::max(0, shown - reference) * weightS[i];
    }
    // Sustained drops of the raw level, and when this series showed them.
    for (size_t i = 1; i < points.size(); ++i) {
      int before = levels[i - 1].shown[kSeriesRaw];
      int now = levels[i].shown[kSeriesRaw];
      if (before < 0 || now < 0 || now >= before) continue;
      double runS = 0;
      double lagS = -1;
      for (size_t j = i; j < points.size(); ++j) {
        int raw = levels[j].shown[kSeriesRaw];
        if (raw < 0 || raw >= before) break;
        runS += weightS[j];
        int shown = levels[j].shown[s];
        if (lagS < 0 && shown >= 0 && shown < before)
          lagS = static_cast<double>(points[j].timeMs - points[i].timeMs) / 1000.0;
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
  drops += o.drops;
  measurements += o.measurements;
  passed += o.passed;
  lagsS.insert(lagsS.end(), o.lagsS.begin(), o.lagsS.end());
}

double SeriesFigures::ChangesPerHour() const { return Ratio(static_cast<double>(changes), Hours()); }
double SeriesFigures::MeanError() const { return Ratio(absErrorLs, comparedS); }
double SeriesFigures::OverPerHour() const { return Ratio(overLs, Hours()); }
double SeriesFigures::ShownShare() const {
  return Ratio(static_cast<double>(lagsS.size()), static_cast<double>(drops));
}
double SeriesFigures::PassedShare() const {
  return Ratio(static_cast<double>(passed), static_cast<double>(measurements));
}

double SeriesFigures::Percentile(double p) const {
  if (lagsS.empty()) return NAN;
  std::vector<double> sorted = lagsS;
  std::sort(sorted.begin(), sorted.end());
  size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  return sorted[std::max<size_t>(rank, 1) - 1];
}

void StreamFigures::Add(const StreamFigures& other) {
  for (int s = 0; s < kSeriesCount; ++s) series[s].Add(other.series[s]);
}

const char* const kFigureNames[kFigureCount] = {"changes", "error",  "over",  "lag-median",
                                                "lag-p95", "missed", "passed"};

bool IsFigureName(const std::string& name) {
  for (const char* n : kFigureNames) {
    if (name == n) return true;
  }
  return false;
}

double FigureOf(const SeriesFigures& f, const std::string& name) {
  if (name == "changes") return f.ChangesPerHour();
  if (name == "error") return f.MeanError();
  if (name == "over") return f.OverPerHour();
  if (name == "lag-median") return f.LagMedian();
  if (name == "lag-p95") return f.LagP95();
  if (name == "missed") return f.drops == 0 ? NAN : 1 - f.ShownShare();
  return f.PassedShare();
}

}  // namespace kvsim
