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

// The raw values present in the reference's window around a measurement,
// kept sorted as the window slides: one value leaves and one comes in per
// step, instead of a sort of the whole window per measurement.
class MedianWindow {
 public:
  void Clear() { n_ = 0; }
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
void Weigh(const std::vector<StreamPoint>& points, StreamBasis& b) {
  double typicalS = static_cast<double>(TypicalIntervalMs(points)) / 1000.0;
  b.timeMs.resize(points.size());
  b.weightS.resize(points.size());
  b.stretchStart.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    b.timeMs[i] = points[i].timeMs;
    b.stretchStart[i] = i == 0 || points[i].timeMs - points[i - 1].timeMs > kGapCapMs;
    bool closed = i + 1 < points.size() && points[i + 1].timeMs - points[i].timeMs <= kGapCapMs;
    b.weightS[i] = closed ? static_cast<double>(points[i + 1].timeMs - points[i].timeMs) / 1000.0 : typicalS;
  }
}

// The levels of the raw, hysteresis and average series, and the
// reference's, one stretch [from, to) at a time.
void StretchLevels(const std::vector<StreamPoint>& points, size_t from, size_t to, StreamBasis& b) {
  const std::vector<int>& thresholds = b.thresholds;
  int hysteresis = -1;
  MedianWindow window;
  auto enter = [&](size_t j) {
    if (j < to && points[j].raw != kAbsent) window.Add(points[j].raw);
  };
  for (size_t j = from; j < from + kMedianAfter; ++j) enter(j);
  for (size_t i = from; i < to; ++i) {
    if (i >= from + kMedianBefore + 1 && points[i - kMedianBefore - 1].raw != kAbsent)
      window.Remove(points[i - kMedianBefore - 1].raw);
    enter(i + kMedianAfter);
    int32_t raw = points[i].raw;
    if (raw == kAbsent) {
      hysteresis = -1;
      continue;
    }
    b.fixed[kSeriesRaw][i] = static_cast<int8_t>(Level(thresholds, raw));
    hysteresis = Hysteresis(thresholds, hysteresis, raw);
    b.fixed[kSeriesHysteresis][i] = static_cast<int8_t>(hysteresis);
    double sum = 0;
    int count = 0;
    for (size_t j = std::max(from, i + 1 > kAverageCount ? i + 1 - kAverageCount : 0); j <= i; ++j) {
      if (points[j].raw == kAbsent) continue;
      sum += points[j].raw;
      ++count;
    }
    b.fixed[kSeriesAverage][i] = static_cast<int8_t>(Level(thresholds, sum / count));
    b.reference[i] = static_cast<int8_t>(Level(thresholds, window.Median()));
  }
}

// Sustained drops of the raw level, within a stretch.
void FindDrops(StreamBasis& b) {
  const std::vector<int8_t>& raw = b.fixed[kSeriesRaw];
  for (size_t i = 1; i < raw.size(); ++i) {
    int before = raw[i - 1];
    if (b.stretchStart[i] || before < 0 || raw[i] < 0 || raw[i] >= before) continue;
    double runS = 0;
    size_t end = i;
    for (; end < raw.size() && (end == i || !b.stretchStart[end]) && raw[end] >= 0 && raw[end] < before; ++end)
      runS += b.weightS[end];
    if (runS >= kSustainedS) b.drops.push_back(StreamBasis::Drop{i, end, before});
  }
}

}  // namespace

const char* const kSeriesNames[kSeriesCount] = {"raw", "hysteresis", "average", "library"};
const std::vector<int> kAndroidLteThresholds{128, 118, 108, 98};
const std::vector<int> kAndroidNrThresholds{110, 90, 80, 65};

int LibraryLevel::Next(const std::vector<int>& thresholds, int32_t reported, bool passed) {
  if (passed) held_ = reported;
  return held_ == kAbsent ? -1 : Level(thresholds, held_);
}

StreamBasis BasisOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  StreamBasis b;
  b.thresholds = thresholds;
  Weigh(points, b);
  for (std::vector<int8_t>& series : b.fixed) series.assign(points.size(), -1);
  b.reference.assign(points.size(), -1);
  for (size_t from = 0; from < points.size();) {
    size_t to = from + 1;
    while (to < points.size() && !b.stretchStart[to]) ++to;
    StretchLevels(points, from, to, b);
    from = to;
  }
  FindDrops(b);
  return b;
}

// The one place where the figures are taken from the levels, for the
// library and the fixed series alike.
SeriesFigures SeriesOf(const StreamBasis& b, const std::vector<int8_t>& shown, const std::vector<uint8_t>* passed,
                       long long fromMs, long long toMs) {
  auto inside = [&](size_t i) { return b.timeMs[i] >= fromMs && b.timeMs[i] <= toMs; };
  const std::vector<int8_t>& raw = b.fixed[kSeriesRaw];
  SeriesFigures f;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (!inside(i)) continue;
    if (raw[i] >= 0) {
      f.measuredS += b.weightS[i];
      ++f.measurements;
      f.passed += passed == nullptr || (*passed)[i] ? 1 : 0;
    }
    if (!b.stretchStart[i] && shown[i] >= 0 && shown[i - 1] >= 0 && shown[i] != shown[i - 1]) ++f.changes;
    int reference = b.reference[i];
    if (shown[i] < 0 || reference < 0) continue;
    f.comparedS += b.weightS[i];
    f.absErrorLs += std::abs(shown[i] - reference) * b.weightS[i];
    f.overLs += std::max(0, shown[i] - reference) * b.weightS[i];
    f.underLs += std::max(0, reference - shown[i]) * b.weightS[i];
  }
  // A drop is shown at the first measurement of its run whose level is
  // below the one before the fall; its lag, the time of the run before it.
  for (const StreamBasis::Drop& d : b.drops) {
    if (!inside(d.start)) continue;
    ++f.drops;
    double lagS = 0;
    for (size_t j = d.start; j < d.end; ++j) {
      if (shown[j] >= 0 && shown[j] < d.before) {
        f.lagsS.push_back(lagS);
        break;
      }
      lagS += b.weightS[j];
    }
  }
  return f;
}

std::vector<PointLevels> LevelsOf(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds) {
  StreamBasis b = BasisOf(points, thresholds);
  std::vector<PointLevels> out(points.size());
  LibraryLevel library;
  for (size_t i = 0; i < points.size(); ++i) {
    PointLevels& p = out[i];
    for (int s = 0; s < kSeriesLibrary; ++s) p.shown[s] = b.fixed[s][i];
    p.shown[kSeriesLibrary] = library.Next(thresholds, points[i].reported, points[i].passed);
    p.reference = b.reference[i];
    p.weightS = b.weightS[i];
    p.stretchStart = b.stretchStart[i] != 0;
  }
  return out;
}

StreamFigures MeasureStream(const std::vector<StreamPoint>& points, const std::vector<int>& thresholds,
                            long long fromMs, long long toMs) {
  StreamBasis basis = BasisOf(points, thresholds);
  StreamFigures out;
  for (int s = 0; s < kSeriesLibrary; ++s) out.series[s] = SeriesOf(basis, basis.fixed[s], nullptr, fromMs, toMs);
  std::vector<int8_t> shown(points.size());
  std::vector<uint8_t> passed(points.size());
  LibraryLevel library;
  for (size_t i = 0; i < points.size(); ++i) {
    shown[i] = static_cast<int8_t>(library.Next(thresholds, points[i].reported, points[i].passed));
    passed[i] = points[i].passed;
  }
  out.series[kSeriesLibrary] = SeriesOf(basis, shown, &passed, fromMs, toMs);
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
