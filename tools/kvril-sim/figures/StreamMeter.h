// The figures of Metrics.h taken as a stream's measurements come, in the
// memory of a few of them, so that a log of any length is measured in the
// same memory: StreamLeveler gives each measurement its levels once the
// reference's window past it is read, SeriesMeter adds up the series of one
// stream (the four, or the library's alone for a search), and StreamMeter
// puts the two together. Every figure of the tool is taken by these.
//
// Time is counted in whole milliseconds, as the logs give it, so the sums
// are exact. The measurements that count the stream's typical interval (the
// last of each stretch) are known as they come, but that interval only once
// the stream is over: their share of each sum is kept apart and settled at
// the end.
#ifndef KVRIL_TOOLS_SIM_STREAMMETER_H
#define KVRIL_TOOLS_SIM_STREAMMETER_H

#include <cstdint>
#include <vector>

#include "Metrics.h"

namespace kvsim {

// One measurement of a stream with its levels, as the leveler hands it on.
struct LeveledPoint {
  size_t index;        // in the stream
  long long timeMs;
  long long weightMs;  // the time it counts for; 0 when that is the typical interval
  bool typical;        // it counts the stream's typical interval
  bool stretchStart;
  int8_t level[kSeriesLibrary];  // raw, hysteresis, average; -1 without a raw value
  int8_t reference;              // -1 without a raw value
};

// The level of a value under one list of thresholds: the number of
// thresholds at or above it (the library's GetLevel), looked up for the
// values a modem reports. The thresholds are whole numbers, so a mean or a
// median between two has the level of the whole number above it.
class LevelScale {
 public:
  explicit LevelScale(const std::vector<int>& thresholds);
  // The number of thresholds at or above v.
  int AtLeast(long long v) const {
    return v >= 0 && v < kValues ? atLeast_[v] : Count(v);
  }

 private:
  static constexpr long long kValues = 256;  // above every reportable value
  int Count(long long v) const;
  std::vector<int> thresholds_;
  int8_t atLeast_[kValues];
};

// The library series' level at each measurement: that of its last report
// passed on, -1 before the first.
class LibraryLevel {
 public:
  int Next(const LevelScale& scale, int32_t reported, bool passed) {
    if (passed) level_ = reported == kAbsent ? -1 : scale.AtLeast(reported);
    return level_;
  }

 private:
  int level_ = -1;  // of the report held
};

// The raw values present in the reference's window around a measurement,
// kept sorted as the window slides.
class MedianWindow {
 public:
  static constexpr size_t kBefore = 5;
  static constexpr size_t kAfter = 4;
  void Clear() { n_ = 0; }
  void Add(int32_t v) {
    size_t i = n_++;
    for (; i > 0 && values_[i - 1] > v; --i) values_[i] = values_[i - 1];
    values_[i] = v;
  }
  void Remove(int32_t v) {
    size_t i = 0;
    while (values_[i] != v) ++i;
    for (--n_; i < n_; ++i) values_[i] = values_[i + 1];
  }
  // The median rounded up to a whole number (the mean of the middle two for
  // an even count): the thresholds are whole numbers, so its level is that
  // of this.
  int32_t MedianRoundedUp() const {
    return n_ % 2 == 1 ? values_[n_ / 2] : (values_[n_ / 2 - 1] + values_[n_ / 2] + 1) / 2;
  }

 private:
  int32_t values_[kBefore + 1 + kAfter];
  size_t n_ = 0;
};

// The levels of one stream's measurements. Each call of Add, Advance and
// End hands on, through Ready(), the measurements whose levels it made
// known, in order; they are valid until the next call.
class StreamLeveler {
 public:
  explicit StreamLeveler(const std::vector<int>& thresholds) : scale_(thresholds) {}

  // The stream's next measurement (raw: the library's units, or kAbsent).
  void Add(long long timeMs, int32_t raw);
  // No measurement of the stream comes before `timeMs`: a stretch whose
  // last measurement lies more than the cap before it is over.
  void Advance(long long timeMs);
  // The stream is over.
  void End();
  size_t ReadyCount() const { return readyCount_; }
  const LeveledPoint& Ready(size_t i) const { return ready_[i]; }
  const LevelScale& Scale() const { return scale_; }
  // More than the window and the measurements waiting for it: a caller
  // that keeps something per measurement until it is handed on needs no
  // more room than this.
  static constexpr size_t kRing = 16;

  // The median of the intervals above 0 and at most the cap read so far
  // (the upper middle one of an even count), 1 s without one: the typical
  // interval once the stream is over.
  long long TypicalMs() const;

 private:
  struct Held {
    long long timeMs;
    int32_t raw;
    int8_t level[kSeriesLibrary];
    bool stretchStart;
  };
  Held& At(size_t i) { return ring_[i % kRing]; }
  void CloseStretch();
  void Emit(size_t i, bool last);

  LevelScale scale_;
  Held ring_[kRing];
  size_t added_ = 0;
  size_t emitted_ = 0;
  size_t stretchFrom_ = 0;
  bool open_ = false;  // a stretch is under way
  int hysteresis_ = -1;
  int32_t averageSum_ = 0;  // of at most kAverageCount values a modem reports
  int32_t averageCount_ = 0;
  MedianWindow window_;
  size_t windowFrom_ = 0, windowTo_ = 0;  // the measurements [from, to) in window_
  uint32_t intervals_[kGapCapMs + 1] = {};  // by length in ms
  uint64_t intervalCount_ = 0;
  LeveledPoint ready_[kRing];
  size_t readyCount_ = 0;
};

// The sums of up to kSeriesCount series over one stream's leveled
// measurements: the falls of the raw level and their runs are the stream's,
// each series' lag its own.
class SeriesMeter {
 public:
  // `series`: kSeriesCount, or 1 for the library's alone.
  explicit SeriesMeter(int series) : series_(series) {}
  // Per series: its level at `p` (-1 for none) and whether the measurement
  // was passed on; `inside`: whether it lies in the window measured (its
  // levels count either way).
  void Add(const LeveledPoint& p, const int* shown, const bool* passed, bool inside);
  // The figures of each series, the stream over and its typical interval
  // known.
  void Finish(long long typicalMs, SeriesFigures* out);

 private:
  // A fall of the raw level below `before`, while its run lasts.
  struct Run {
    int before;
    bool counted;  // it began inside the window
    long long timeMs;
    bool typical;  // its time includes the typical interval
    bool shown[kSeriesCount];
    long long lagMs[kSeriesCount];
  };
  // A sum over time: the part counted in ms, and that counted in typical
  // intervals.
  struct Sum {
    long long ms = 0;
    long long typical = 0;
    double Seconds(long long typicalMs) const { return static_cast<double>(ms + typical * typicalMs) / 1000.0; }
  };
  struct Series {
    Sum compared, over, under;  // |shown - reference| is over + under
    long changes = 0, passed = 0, drops = 0;
    int lastShown = -1;
    SeriesFigures lags;  // the lags of its drops counted
  };
  template <int kSeries>
  void AddOf(const LeveledPoint& p, const int* shown, const bool* passed, bool inside);
  void Close(const Run& run);
  void Count(const Run& run);

  int series_;  // kSeriesCount, or 1
  Series of_[kSeriesCount];
  Sum measured_;
  long measurements_ = 0;
  int lastRaw_ = -1;
  std::vector<Run> runs_;     // open, each below the one before
  std::vector<Run> pending_;  // over; whether sustained waits for the typical interval
};

// The four series of one stream, measured as its measurements come.
class StreamMeter {
 public:
  explicit StreamMeter(const std::vector<int>& thresholds) : leveler_(thresholds), series_(kSeriesCount) {}

  // As StreamLeveler's; Ready() gives the levels of the measurements the
  // call made known, the library's among them (the weight is 0 for one
  // that counts the typical interval, not yet known).
  void Add(const StreamPoint& point, bool inside = true);
  void Advance(long long timeMs);
  void End();
  size_t ReadyCount() const { return leveler_.ReadyCount(); }
  const LeveledPoint& ReadyPoint(size_t i) const { return leveler_.Ready(i); }
  PointLevels Ready(size_t i) const;
  // Whether a measurement inside the window had a raw value.
  bool Measured() const { return measured_; }
  long long TypicalMs() const { return leveler_.TypicalMs(); }
  // After End.
  StreamFigures Finish();

 private:
  struct Library {
    int8_t shown;
    bool passed;
    bool inside;
  };
  void Take();

  StreamLeveler leveler_;
  SeriesMeter series_;
  LibraryLevel library_;
  Library held_[StreamLeveler::kRing];  // by index, until the leveler hands the measurement on
  size_t added_ = 0;
  bool measured_ = false;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_STREAMMETER_H
