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

// The values present in the window of the reference around a measurement,
// kept sorted as the window slides: one value leaves and one comes in per
// step, instead of a sort of the whole window per measurement.
class MedianWindow {
 public:
  void Add(int32_t v) {
    size_t i = n_++;
    for (; i > 0 && values_[i - 1] > v; --i) values_[i] = values_[i - 1];
    values_[i] = v;
  }
  void Remove(int32_t v) {
    size_t i = static_cast<size_t>(std::find(values_, values_ + n_, v) - values_);
    std::copy(values_ + i + 1, values_ + n_--, values_ + i);
  }
  double Median() const {
    return n_ % 2 == 1 ? values_[n_ / 2] : (static_cast<double>(values_[n_ / 2 - 1]) + values_[n_ / 2]) / 2;
  }

 private:
  int32_t values_[kMedianBefore + 1 + kMedianAfter];
  size_t n_ = 0;
};

// The reference level of each measurement: that of the median of the raw
// values present among the 5 before it, it and the 4 after; -1 where its
// raw value is absent.
std::vector<int8_t> ReferenceLevels(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  std::vector<int8_t> out(points.size(), -1);
  MedianWindow window;
  auto enter = [&](size_t j) {
    if (j < points.size() && points[j].raw != kAbsent) window.Add(points[j].raw);
  };
  for (size_t j = 0; j < kMedianAfter; ++j) enter(j);
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > kMedianBefore && points[i - kMedianBefore - 1].raw != kAbsent)
      window.Remove(points[i - kMedianBefore - 1].raw);
    enter(i + kMedianAfter);
    if (points[i].raw != kAbsent) out[i] = static_cast<int8_t>(Level(thresholds, window.Median()));
  }
  return out;
}

// The levels of the raw, hysteresis and average series at each measurement.
void FixedLevels(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds,
                 std::vector<int8_t> (&out)[kSeriesLibrary]) {
  for (std::vector<int8_t>& series : out) series.assign(points.size(), -1);
  int hysteresis = -1;
  for (size_t i = 0; i < points.size(); ++i) {
    int32_t raw = points[i].raw;
    if (raw == kAbsent) {
      hysteresis = -1;
      continue;
    }
    out[kSeriesRaw][i] = static_cast<int8_t>(Level(thresholds, raw));
    hysteresis = Hysteresis(thresholds, hysteresis, raw);
    out[kSeriesHysteresis][i] = static_cast<int8_t>(hysteresis);
    double sum = 0;
    int count = 0;
    for (size_t j = i + 1 > kAverageCount ? i + 1 - kAverageCount : 0; j <= i; ++j) {
      if (points[j].raw == kAbsent) continue;
      sum += points[j].raw;
      ++count;
    }
    out[kSeriesAverage][i] = static_cast<int8_t>(Level(thresholds, sum / count));
  }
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

int LibraryLevel::Next(const std::vector<int>& thresholds, int32_t reported, bool passed) {
  if (passed) held_ = reported;
  return held_ == kAbsent ? -1 : Level(thresholds, held_);
}

std::vector<PointLevels> LevelsOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  std::vector<int8_t> fixed[kSeriesLibrary];
  FixedLevels(points, thresholds, fixed);
  std::vector<int8_t> reference = ReferenceLevels(points, thresholds);
  std::vector<PointLevels> out(points.size());
  LibraryLevel library;
  for (size_t i = 0; i < points.size(); ++i) {
    for (int s = 0; s < kSeriesLibrary; ++s) out[i].shown[s] = fixed[s][i];
    out[i].shown[kSeriesLibrary] = library.Next(thresholds, points[i].reported, points[i].passed);
    out[i].reference = reference[i];
  }
  return out;
}

// The one place where the figures are taken from the levels, for the
// library and the fixed series alike.
SeriesFigures SeriesOf(const StreamBasis& b, const std::vector<int8_t>& shown, long passed) {
  SeriesFigures f;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (b.rawLevel[i] >= 0) {
      f.measuredS += b.weightS[i];
      ++f.measurements;
    }
    if (i > 0 && shown[i] >= 0 && shown[i - 1] >= 0 && shown[i] != shown[i - 1]) ++f.changes;
    if (shown[i] < 0 || b.reference[i] < 0) continue;
    f.comparedS += b.weightS[i];
    f.absErrorLs += std::abs(shown[i] - b.reference[i]) * b.weightS[i];
    f.overLs += std::max(0, shown[i] - b.reference[i]) * b.weightS[i];
  }
  f.passed = passed;
  // A drop is shown at the first measurement of its run whose level is
  // below the one before the fall.
  for (const StreamBasis::Drop& d : b.drops) {
    ++f.drops;
    for (size_t j = d.start; j < d.end; ++j) {
      if (shown[j] < 0 || shown[j] >= d.before) continue;
      f.lagsS.push_back(static_cast<double>(b.timeMs[j] - b.timeMs[d.start]) / 1000.0);
      break;
    }
  }
  return f;
}

StreamBasis BasisOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  StreamBasis b;
  b.thresholds = thresholds;
  long long capMs = MedianIntervalMs(points);
  b.weightS.assign(points.size(), static_cast<double>(capMs) / 1000.0);
  for (size_t i = 0; i < points.size(); ++i) {
    b.timeMs.push_back(points[i].timeMs);
    if (i + 1 < points.size())
      b.weightS[i] = static_cast<double>(std::min(points[i + 1].timeMs - points[i].timeMs, capMs)) / 1000.0;
  }
  std::vector<int8_t> fixed[kSeriesLibrary];
  FixedLevels(points, thresholds, fixed);
  b.rawLevel = fixed[kSeriesRaw];
  b.reference = ReferenceLevels(points, thresholds);
  // Sustained drops of the raw level: below the level before the fall, with
  // a raw value, for kSustainedS or more.
  for (size_t i = 1; i < points.size(); ++i) {
    int before = b.rawLevel[i - 1];
    int now = b.rawLevel[i];
    if (before < 0 || now < 0 || now >= before) continue;
    double runS = 0;
    size_t end = i;
    for (; end < points.size() && b.rawLevel[end] >= 0 && b.rawLevel[end] < before; ++end) runS += b.weightS[end];
    if (runS >= kSustainedS) b.drops.push_back(StreamBasis::Drop{i, end, before});
  }
  long measured = 0;
  for (int8_t level : b.rawLevel) measured += level >= 0 ? 1 : 0;
  for (int s = 0; s < kSeriesLibrary; ++s) b.fixed[s] = SeriesOf(b, fixed[s], measured);
  return b;
}

StreamFigures MeasureStream(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  StreamBasis basis = BasisOf(points, thresholds);
  StreamFigures out;
  for (int s = 0; s < kSeriesLibrary; ++s) out.series[s] = basis.fixed[s];
  std::vector<int8_t> shown(points.size());
  LibraryLevel library;
  long passed = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    shown[i] = static_cast<int8_t>(library.Next(thresholds, points[i].reported, points[i].passed));
    passed += points[i].raw != kAbsent && points[i].passed ? 1 : 0;
  }
  out.series[kSeriesLibrary] = SeriesOf(basis, shown, passed);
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
