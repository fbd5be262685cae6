// The figures of what the user would have seen, taken from a replay of a
// drive log: per slot and RAT, and pooled over logs per RAT.
//
// The levels of the figures are those of the lists handed over; a RAT whose
// list is missing is judged under Android's defaults.
//
// Ownership: every figure is a copy; nothing refers to the transcript.
#ifndef KVRIL_TOOLS_SIM_LOGFIGURES_H
#define KVRIL_TOOLS_SIM_LOGFIGURES_H

#include <climits>
#include <deque>
#include <string>
#include <vector>

#include "Metrics.h"
#include "StreamMeter.h"
#include "Trace.h"
#include "Transcript.h"

namespace kvsim {

// The measurements of one slot as one RAT's stream.
std::vector<StreamPoint> StreamOf(const Transcript& transcript, int slot, int rat);
// The levels the figures of a slot and RAT are taken under.
std::vector<int> LevelThresholds(const Transcript& transcript, int slot, int rat);

// Those levels for every slot and RAT.
struct LevelLists {
  std::vector<int> of[kSlots][2];
};
LevelLists HandedLevels(const Transcript& transcript);

// The figures of one replayed log, per slot and RAT with a measurement.
struct LogFigures {
  std::string path;
  size_t measurements = 0;
  bool has[kSlots][2] = {};
  StreamFigures streams[kSlots][2];
  std::vector<int> thresholds[kSlots][2];
};

// The figures of one log taken as its replay goes, a measurement at a time,
// in the memory of a few seconds of it. With rows, it also hands on each
// measurement with its levels, in the order they came, once they are known.
class LogMeter {
 public:
  // With a window, the figures of the measurements from `fromMs` to `toMs`.
  explicit LogMeter(bool rows, long long fromMs = LLONG_MIN, long long toMs = LLONG_MAX)
      : rows_(rows), fromMs_(fromMs), toMs_(toMs) {}

  // Before a slot's first measurement: the levels its RATs are judged under.
  void StartSlot(int slot, const LevelLists& levels);
  // The log's next measurement.
  void Add(const Measurement& m);
  // The log is over.
  void End();

  struct Row {
    Measurement m;
    PointLevels levels[2];  // by RAT
  };
  // With rows: those whose levels the last call made known, in order.
  const std::vector<Row>& Rows() const { return ready_; }

  // After End.
  LogFigures Finish(const std::string& path);

 private:
  struct Waiting {
    Row row;
    int missing;  // RATs whose levels are not yet known
  };
  void Take(int slot);
  void Pass();

  bool rows_;
  long long fromMs_, toMs_;
  size_t measurements_ = 0;
  std::vector<int> thresholds_[kSlots][2];
  std::vector<StreamMeter> meters_[kSlots];  // by RAT, once the slot has started
  // With rows: the measurements waiting for their levels, from the one
  // numbered waitingFrom_ on, and per slot the numbers of its own.
  std::deque<Waiting> waiting_;
  size_t waitingFrom_ = 0;
  std::deque<size_t> numbers_[kSlots];
  size_t numbered_[kSlots] = {};  // of the slot's measurements, those before numbers_ has
  std::vector<Row> ready_;
};

// A meter of the measurements of `transcript`, both slots started under
// the levels it handed over.
LogMeter MeterOf(const Transcript& transcript, bool rows, long long fromMs = LLONG_MIN, long long toMs = LLONG_MAX);

// With a window, the figures of the measurements from `fromMs` to `toMs`.
LogFigures FiguresOf(const std::string& path, const Transcript& transcript, long long fromMs = LLONG_MIN,
                     long long toMs = LLONG_MAX);

// What the replays of one log under any settings are judged against: the
// basis of each slot's and RAT's stream with a measurement, under `levels`.
struct LogBasis {
  bool has[kSlots][2] = {};
  StreamBasis streams[kSlots][2];
};

LogBasis BasisOfLog(const std::vector<Sample>& samples, const LevelLists& levels);

// Per RAT, the streams of every log and slot added up.
struct RatFigures {
  bool has[2] = {};
  StreamFigures rat[2];
  void Add(const LogFigures& log);
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_LOGFIGURES_H
