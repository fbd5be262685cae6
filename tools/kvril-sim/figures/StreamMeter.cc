#include "StreamMeter.h"

#include <algorithm>
#include <cstdlib>

namespace kvsim {
namespace {

constexpr double kHysteresisDb = 2;
constexpr size_t kAverageCount = 5;
constexpr long long kLoneWeightMs = 1000;  // of a stream with no interval to go by
constexpr long long kSustainedMs = 5000;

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

}  // namespace

int LibraryLevel::Next(const std::vector<int>& thresholds, int32_t reported, bool passed) {
  if (passed) held_ = reported;
  return held_ == kAbsent ? -1 : Level(thresholds, held_);
}

void MedianWindow::Add(int32_t v) {
  size_t i = n_++;
  for (; i > 0 && values_[i - 1] > v; --i) values_[i] = values_[i - 1];
  values_[i] = v;
}

void MedianWindow::Remove(int32_t v) {
  size_t i = static_cast<size_t>(std::find(values_, values_ + n_, v) - values_);
  std::copy(values_ + i + 1, values_ + n_--, values_ + i);
}

double MedianWindow::Median() const {
  return n_ % 2 == 1 ? values_[n_ / 2] : (static_cast<double>(values_[n_ / 2 - 1]) + values_[n_ / 2]) / 2;
}

void StreamLeveler::Add(long long timeMs, int32_t raw) {
  readyCount_ = 0;
  long long gap = added_ == 0 ? 0 : timeMs - At(added_ - 1).timeMs;
  if (gap > 0 && gap <= kGapCapMs) {
    ++intervals_[gap];
    ++intervalCount_;
  }
  bool start = added_ == 0 || gap > kGapCapMs;
  if (start && open_) CloseStretch();
  if (start) {
    stretchFrom_ = added_;
    hysteresis_ = -1;
    open_ = true;
  }
  Held& held = At(added_);
  held = Held{timeMs, raw, {-1, -1, -1}, start};
  if (raw == kAbsent) {
    hysteresis_ = -1;
  } else {
    held.level[kSeriesRaw] = static_cast<int8_t>(Level(thresholds_, raw));
    hysteresis_ = Hysteresis(thresholds_, hysteresis_, raw);
    held.level[kSeriesHysteresis] = static_cast<int8_t>(hysteresis_);
    double sum = 0;
    int count = 0;
    for (size_t j = std::max(stretchFrom_, added_ + 1 > kAverageCount ? added_ + 1 - kAverageCount : 0); j <= added_;
         ++j) {
      if (At(j).raw == kAbsent) continue;
      sum += At(j).raw;
      ++count;
    }
    held.level[kSeriesAverage] = static_cast<int8_t>(Level(thresholds_, sum / count));
  }
  ++added_;
  // The measurement the window's length before this one now has its window.
  while (emitted_ + MedianWindow::kAfter < added_) Emit(emitted_, false);
}

void StreamLeveler::Advance(long long timeMs) {
  readyCount_ = 0;
  if (open_ && timeMs - At(added_ - 1).timeMs > kGapCapMs) CloseStretch();
}

void StreamLeveler::End() {
  readyCount_ = 0;
  if (open_) CloseStretch();
}

void StreamLeveler::CloseStretch() {
  while (emitted_ < added_) Emit(emitted_, emitted_ + 1 == added_);
  open_ = false;
}

// Measurement i, whose stretch reaches past the window after it or ends at
// it (`last`) or before.
void StreamLeveler::Emit(size_t i, bool last) {
  const Held& held = At(i);
  LeveledPoint& p = ready_[readyCount_++];
  p.index = i;
  p.timeMs = held.timeMs;
  p.typical = last;
  p.weightMs = last ? 0 : At(i + 1).timeMs - held.timeMs;
  p.stretchStart = held.stretchStart;
  std::copy(held.level, held.level + kSeriesLibrary, p.level);
  // The window: the stretch's measurements from kBefore before i to kAfter
  // after it, all of them read by now.
  if (i == stretchFrom_) {
    window_.Clear();
    windowFrom_ = windowTo_ = i;
  }
  size_t from = std::max(stretchFrom_, i > MedianWindow::kBefore ? i - MedianWindow::kBefore : 0);
  size_t to = std::min(added_, i + MedianWindow::kAfter + 1);
  for (; windowFrom_ < from; ++windowFrom_) {
    if (At(windowFrom_).raw != kAbsent) window_.Remove(At(windowFrom_).raw);
  }
  for (; windowTo_ < to; ++windowTo_) {
    if (At(windowTo_).raw != kAbsent) window_.Add(At(windowTo_).raw);
  }
  p.reference = held.raw == kAbsent ? -1 : static_cast<int8_t>(Level(thresholds_, window_.Median()));
  ++emitted_;
}

long long StreamLeveler::TypicalMs() const {
  if (intervalCount_ == 0) return kLoneWeightMs;
  uint64_t seen = 0;
  for (long long ms = 1; ms <= kGapCapMs; ++ms) {
    seen += intervals_[ms];
    if (seen > intervalCount_ / 2) return ms;
  }
  return kGapCapMs;  // not reached: the counts add up to intervalCount_
}

void SeriesMeter::Add(const LeveledPoint& p, int shown, bool passed, bool inside) {
  const int raw = p.level[kSeriesRaw];
  const bool sameStretch = !p.stretchStart;
  // The runs this measurement does not go on with are over before it.
  size_t kept = 0;
  for (const Run& run : runs_) {
    if (sameStretch && raw >= 0 && raw < run.before) {
      runs_[kept++] = run;
    } else {
      Close(run);
    }
  }
  runs_.resize(kept);
  if (sameStretch && lastRaw_ >= 0 && raw >= 0 && raw < lastRaw_) runs_.push_back(Run{lastRaw_, inside, 0, false, false, 0});
  for (Run& run : runs_) {
    if (!run.shown && shown >= 0 && shown < run.before) {
      run.shown = true;
      run.lagMs = run.timeMs;
    }
    run.timeMs += p.weightMs;
    run.typical = run.typical || p.typical;
  }
  if (inside && sameStretch && shown >= 0 && lastShown_ >= 0 && shown != lastShown_) ++changes_;
  lastRaw_ = raw;
  lastShown_ = shown;
  if (!inside) return;
  if (raw >= 0) {
    measured_.Add(1, p);
    ++measurements_;
    passed_ += passed ? 1 : 0;
  }
  const int reference = p.reference;
  if (shown < 0 || reference < 0) return;
  compared_.Add(1, p);
  absError_.Add(std::abs(shown - reference), p);
  over_.Add(std::max(0, shown - reference), p);
  under_.Add(std::max(0, reference - shown), p);
}

// A run that counts the typical interval is sustained once its other time
// reaches the mark; short of it, the interval decides at the end.
void SeriesMeter::Close(const Run& run) {
  if (!run.counted) return;
  if (run.timeMs >= kSustainedMs) {
    Count(run);
  } else if (run.typical) {
    pending_.push_back(run);
  }
}

void SeriesMeter::Count(const Run& run) {
  ++drops_;
  if (run.shown) lags_.AddLag(run.lagMs);
}

SeriesFigures SeriesMeter::Finish(long long typicalMs) {
  for (const Run& run : runs_) Close(run);
  runs_.clear();
  for (const Run& run : pending_) {
    if (run.timeMs + typicalMs >= kSustainedMs) Count(run);
  }
  pending_.clear();
  SeriesFigures f = std::move(lags_);
  f.measuredS = measured_.Seconds(typicalMs);
  f.comparedS = compared_.Seconds(typicalMs);
  f.absErrorLs = absError_.Seconds(typicalMs);
  f.overLs = over_.Seconds(typicalMs);
  f.underLs = under_.Seconds(typicalMs);
  f.changes = changes_;
  f.drops = drops_;
  f.measurements = measurements_;
  f.passed = passed_;
  return f;
}

void StreamMeter::Add(const StreamPoint& point, bool inside) {
  measured_ = measured_ || (inside && point.raw != kAbsent);
  held_[added_++ % kRing] =
      Library{static_cast<int8_t>(library_.Next(thresholds_, point.reported, point.passed)), point.passed, inside};
  leveler_.Add(point.timeMs, point.raw);
  Take();
}

void StreamMeter::Advance(long long timeMs) {
  leveler_.Advance(timeMs);
  Take();
}

void StreamMeter::End() {
  leveler_.End();
  Take();
}

void StreamMeter::Take() {
  for (size_t i = 0; i < leveler_.ReadyCount(); ++i) {
    const LeveledPoint& p = leveler_.Ready(i);
    const Library& library = held_[p.index % kRing];
    for (int s = 0; s < kSeriesLibrary; ++s) series_[s].Add(p, p.level[s], true, library.inside);
    series_[kSeriesLibrary].Add(p, library.shown, library.passed, library.inside);
  }
}

PointLevels StreamMeter::Ready(size_t i) const {
  const LeveledPoint& p = leveler_.Ready(i);
  PointLevels out;
  for (int s = 0; s < kSeriesLibrary; ++s) out.shown[s] = p.level[s];
  out.shown[kSeriesLibrary] = held_[p.index % kRing].shown;
  out.reference = p.reference;
  out.weightS = static_cast<double>(p.weightMs) / 1000.0;
  out.stretchStart = p.stretchStart;
  return out;
}

StreamFigures StreamMeter::Finish() {
  StreamFigures out;
  long long typicalMs = leveler_.TypicalMs();
  for (int s = 0; s < kSeriesCount; ++s) out.series[s] = series_[s].Finish(typicalMs);
  return out;
}

}  // namespace kvsim
