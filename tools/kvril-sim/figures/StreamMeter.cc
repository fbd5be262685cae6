#include "StreamMeter.h"

#include <algorithm>
#include <cstdlib>

namespace kvsim {
namespace {

constexpr int kHysteresisDb = 2;
constexpr size_t kAverageCount = 5;
constexpr long long kLoneWeightMs = 1000;  // of a stream with no interval to go by
constexpr long long kSustainedMs = 5000;

}  // namespace

LevelScale::LevelScale(const std::vector<int>& thresholds) : thresholds_(thresholds) {
  for (long long v = 0; v < kValues; ++v) atLeast_[v] = static_cast<int8_t>(Count(v));
}

int LevelScale::Count(long long v) const {
  int level = 0;
  for (int t : thresholds_) level += t >= v ? 1 : 0;
  return level;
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
  // The raw values present among the stretch's last kAverageCount
  // measurements, this one included.
  if (start) averageSum_ = averageCount_ = 0;
  if (added_ >= stretchFrom_ + kAverageCount && At(added_ - kAverageCount).raw != kAbsent) {
    averageSum_ -= At(added_ - kAverageCount).raw;
    --averageCount_;
  }
  if (raw == kAbsent) {
    hysteresis_ = -1;
  } else {
    averageSum_ += raw;
    ++averageCount_;
    held.level[kSeriesRaw] = static_cast<int8_t>(scale_.AtLeast(raw));
    // Up only to a level whose boundary the value is more than the
    // hysteresis past, down only below one it is more than that below.
    int up = scale_.AtLeast(raw + kHysteresisDb + 1);
    int down = scale_.AtLeast(raw - kHysteresisDb);
    hysteresis_ = hysteresis_ < 0 ? held.level[kSeriesRaw] : up > hysteresis_ ? up : down < hysteresis_ ? down : hysteresis_;
    held.level[kSeriesHysteresis] = static_cast<int8_t>(hysteresis_);
    // The mean, rounded up: the thresholds are whole numbers.
    held.level[kSeriesAverage] = static_cast<int8_t>(scale_.AtLeast((averageSum_ + averageCount_ - 1) / averageCount_));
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
  p.reference = held.raw == kAbsent ? -1 : static_cast<int8_t>(scale_.AtLeast(window_.MedianRoundedUp()));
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

// The series' count known when compiled, so that its loops unroll.
template <int kSeries>
void SeriesMeter::AddOf(const LeveledPoint& p, const int* shown, const bool* passed, bool inside) {
  const int raw = p.level[kSeriesRaw];
  const bool sameStretch = !p.stretchStart;
  // The runs this measurement does not go on with are over before it: the
  // runs go down, so those it goes on with come first.
  if (!runs_.empty()) {
    size_t kept = 0;
    while (kept < runs_.size() && sameStretch && raw >= 0 && raw < runs_[kept].before) ++kept;
    for (size_t i = kept; i < runs_.size(); ++i) Close(runs_[i]);
    runs_.resize(kept);
  }
  if (sameStretch && lastRaw_ >= 0 && raw >= 0 && raw < lastRaw_) runs_.push_back(Run{lastRaw_, inside, 0, false, {}, {}});
  for (Run& run : runs_) {
    for (int s = 0; s < kSeries; ++s) {
      if (!run.shown[s] && shown[s] >= 0 && shown[s] < run.before) {
        run.shown[s] = true;
        run.lagMs[s] = run.timeMs;
      }
    }
    run.timeMs += p.weightMs;
    run.typical = run.typical || p.typical;
  }
  lastRaw_ = raw;
  for (int s = 0; s < kSeries; ++s) {
    Series& series = of_[s];
    const int level = shown[s];
    series.changes += inside & sameStretch & (level >= 0) & (series.lastShown >= 0) & (level != series.lastShown);
    series.lastShown = level;
  }
  if (!inside) return;
  // Each sum adds its amount times the ms the measurement counts for, or
  // counts it once for the typical interval.
  const bool typical = p.typical;
  const long long weight = p.weightMs;
  if (raw >= 0) {
    if (typical) {
      ++measured_.typical;
    } else {
      measured_.ms += weight;
    }
    ++measurements_;
    for (int s = 0; s < kSeries; ++s) of_[s].passed += passed[s];
  }
  const int reference = p.reference;
  if (reference < 0) return;
  for (int s = 0; s < kSeries; ++s) {
    if (shown[s] < 0) continue;
    Series& series = of_[s];
    const int d = shown[s] - reference;
    const int over = d > 0 ? d : 0;
    const int under = d < 0 ? -d : 0;
    if (typical) {
      ++series.compared.typical;
      series.over.typical += over;
      series.under.typical += under;
    } else {
      series.compared.ms += weight;
      series.over.ms += over * weight;
      series.under.ms += under * weight;
    }
  }
}

void SeriesMeter::Add(const LeveledPoint& p, const int* shown, const bool* passed, bool inside) {
  if (series_ == kSeriesCount) {
    AddOf<kSeriesCount>(p, shown, passed, inside);
  } else {
    AddOf<1>(p, shown, passed, inside);
  }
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
  for (int s = 0; s < series_; ++s) {
    ++of_[s].drops;
    if (run.shown[s]) of_[s].lags.AddLag(run.lagMs[s]);
  }
}

void SeriesMeter::Finish(long long typicalMs, SeriesFigures* out) {
  for (const Run& run : runs_) Close(run);
  runs_.clear();
  for (const Run& run : pending_) {
    if (run.timeMs + typicalMs >= kSustainedMs) Count(run);
  }
  pending_.clear();
  for (int s = 0; s < series_; ++s) {
    Series& series = of_[s];
    SeriesFigures& f = out[s];
    f = std::move(series.lags);
    f.measuredS = measured_.Seconds(typicalMs);
    f.comparedS = series.compared.Seconds(typicalMs);
    f.overLs = series.over.Seconds(typicalMs);
    f.underLs = series.under.Seconds(typicalMs);
    f.absErrorLs = f.overLs + f.underLs;
    f.changes = series.changes;
    f.drops = series.drops;
    f.measurements = measurements_;
    f.passed = series.passed;
  }
}

void StreamMeter::Add(const StreamPoint& point, bool inside) {
  measured_ = measured_ || (inside && point.raw != kAbsent);
  held_[added_++ % StreamLeveler::kRing] = Library{static_cast<int8_t>(library_.Next(leveler_.Scale(), point.reported, point.passed)),
                                    point.passed, inside};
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
    const Library& library = held_[p.index % StreamLeveler::kRing];
    const int shown[kSeriesCount] = {p.level[kSeriesRaw], p.level[kSeriesHysteresis], p.level[kSeriesAverage],
                                     library.shown};
    const bool passed[kSeriesCount] = {true, true, true, library.passed};
    series_.Add(p, shown, passed, library.inside);
  }
}

PointLevels StreamMeter::Ready(size_t i) const {
  const LeveledPoint& p = leveler_.Ready(i);
  PointLevels out;
  for (int s = 0; s < kSeriesLibrary; ++s) out.shown[s] = p.level[s];
  out.shown[kSeriesLibrary] = held_[p.index % StreamLeveler::kRing].shown;
  out.reference = p.reference;
  out.weightS = static_cast<double>(p.weightMs) / 1000.0;
  out.stretchStart = p.stretchStart;
  return out;
}

StreamFigures StreamMeter::Finish() {
  StreamFigures out;
  long long typicalMs = leveler_.TypicalMs();
  series_.Finish(typicalMs, out.series);
  return out;
}

}  // namespace kvsim
