/*
 * Turns a replayed log into figures per slot and RAT, from a whole transcript or one measurement
 * at a time. LogMeter keeps two stream meters per started slot and feeds both with each
 * measurement of that slot; levels come back later, so with rows on, measurements queue until both
 * RATs have theirs. A slot needs StartSlot before its first Add; End then flushes what still
 * waits, and Finish comes last. BasisOfLog takes what holds under any settings, and RatFigures
 * pools logs.
 */
#include "LogFigures.h"

#include <algorithm>

namespace kvsim {

std::vector<StreamPoint> StreamOf(const Transcript& transcript, int slot, int rat) {
  // Sized first: a stream is most of a long log, and a vector grown by
  // doubling holds up to twice what it needs.
  std::vector<StreamPoint> points;
  points.reserve(static_cast<size_t>(std::count_if(transcript.measurements.begin(), transcript.measurements.end(),
                                                   [slot](const Measurement& m) { return m.slot == slot; })));
  for (const Measurement& m : transcript.measurements) {
    if (m.slot != slot) continue;
    points.push_back(StreamPoint{m.timeMs, m.raw[rat], m.reported[rat], !m.smoothed || m.needReport});
  }
  return points;
}

std::vector<int> LevelThresholds(const Transcript& transcript, int slot, int rat) {
  // The last matching set wins, so a list handed over late in the log also applies to the
  // measurements before it.
  const std::vector<int>* found = &AndroidThresholdsOf(rat);
  for (const ThresholdSet& set : transcript.thresholds) {
    if (set.slot == slot && set.rat == rat) found = &set.values;
  }
  return *found;
}

LevelLists HandedLevels(const Transcript& transcript) {
  LevelLists out;
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) out.of[slot][rat] = LevelThresholds(transcript, slot, rat);
  }
  return out;
}

void LogMeter::StartSlot(int slot, const LevelLists& levels) {
  // The order matters: meters_[slot] is indexed by RAT. A second start of the same slot would
  // append meters that Add never feeds.
  for (int rat : {kRatLte, kRatNr}) {
    thresholds_[slot][rat] = levels.of[slot][rat];
    meters_[slot].emplace_back(levels.of[slot][rat]);
  }
}

void LogMeter::Add(const Measurement& m) {
  ready_.clear();
  ++measurements_;
  bool inside = m.timeMs >= fromMs_ && m.timeMs <= toMs_;
  if (rows_) {
    waiting_.push_back(Waiting{Row{m, {}}, 2});
    numbers_[m.slot].push_back(waitingFrom_ + waiting_.size() - 1);
  }
  // Both meters get the measurement even where its RAT has no value, so a point's index is its
  // count within the slot, which Take relies on.
  for (int rat : {kRatLte, kRatNr}) {
    meters_[m.slot][static_cast<size_t>(rat)].Add(
        StreamPoint{m.timeMs, m.raw[rat], m.reported[rat], !m.smoothed || m.needReport}, inside);
  }
  Take(m.slot);
  // The other slot's stretch is over once this one is more than the cap
  // past it: its measurements waiting for their window have it.
  int other = 1 - m.slot;
  // Without this, a slot gone quiet would keep its last rows at the front of waiting_ and hold
  // back the other slot's, as Pass releases from the front alone.
  for (StreamMeter& meter : meters_[other]) meter.Advance(m.timeMs);
  Take(other);
  Pass();
}

void LogMeter::End() {
  ready_.clear();
  for (int slot = 0; slot < kSlots; ++slot) {
    for (StreamMeter& meter : meters_[slot]) meter.End();
    Take(slot);
  }
  Pass();
}

// The levels the slot's meters made known, onto the measurements waiting.
void LogMeter::Take(int slot) {
  if (!rows_ || meters_[slot].empty()) return;
  size_t done = 0;
  for (int rat : {kRatLte, kRatNr}) {
    const StreamMeter& meter = meters_[slot][static_cast<size_t>(rat)];
    for (size_t k = 0; k < meter.ReadyCount(); ++k) {
      size_t index = meter.ReadyPoint(k).index;
      // From the index within the slot to the place in the queue: index 7 with numbered_ at 5
      // reads numbers_[slot][2]; if that holds 12 and waitingFrom_ is 10, the row is waiting_[2].
      Waiting& w = waiting_[numbers_[slot][index - numbered_[slot]] - waitingFrom_];
      w.row.levels[rat] = meter.Ready(k);
      --w.missing;
      done = std::max(done, index + 1);
    }
  }
  // Both meters saw the same times and made the same indexes known, so the numbers go only after
  // the second RAT has used them.
  for (; numbered_[slot] < done; ++numbered_[slot]) numbers_[slot].pop_front();
}

void LogMeter::Pass() {
  for (; !waiting_.empty() && waiting_.front().missing == 0; ++waitingFrom_) {
    ready_.push_back(waiting_.front().row);
    waiting_.pop_front();
  }
}

LogFigures LogMeter::Finish(const std::string& path) {
  LogFigures out;
  out.path = path;
  out.measurements = measurements_;
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      if (meters_[slot].empty() || !meters_[slot][static_cast<size_t>(rat)].Measured()) continue;
      out.has[slot][rat] = true;
      out.thresholds[slot][rat] = thresholds_[slot][rat];
      out.streams[slot][rat] = meters_[slot][static_cast<size_t>(rat)].Finish();
    }
  }
  return out;
}

LogMeter MeterOf(const Transcript& transcript, bool rows, long long fromMs, long long toMs) {
  LogMeter meter(rows, fromMs, toMs);
  LevelLists levels = HandedLevels(transcript);
  for (int slot = 0; slot < kSlots; ++slot) meter.StartSlot(slot, levels);
  return meter;
}

LogFigures FiguresOf(const std::string& path, const Transcript& transcript, long long fromMs, long long toMs) {
  LogMeter meter = MeterOf(transcript, false, fromMs, toMs);
  // Measurements outside the window are fed too, so that levels at its edges rest on their real
  // neighbours.
  for (const Measurement& m : transcript.measurements) meter.Add(m);
  meter.End();
  return meter.Finish(path);
}

LogBasis BasisOfLog(const std::vector<Sample>& samples, const LevelLists& levels) {
  LogBasis out;
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      std::vector<StreamPoint> points;
      bool measured = false;
      for (const Sample& s : samples) {
        if (s.slot != slot) continue;
        // BasisOf reads only the time and the raw value; the other two fields are filler. Samples
        // without a value stay in, since they still bound the time of the one before.
        points.push_back(StreamPoint{s.timeMs, s.rsrp[rat], s.rsrp[rat], true});
        measured = measured || s.rsrp[rat] != kAbsent;
      }
      if (!measured) continue;
      out.has[slot][rat] = true;
      out.streams[slot][rat] = BasisOf(points, levels.of[slot][rat]);
    }
  }
  return out;
}

void RatFigures::Add(const LogFigures& log) {
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int r : {kRatLte, kRatNr}) {
      if (!log.has[slot][r]) continue;
      has[r] = true;
      rat[r].Add(log.streams[slot][r]);
    }
  }
}

}  // namespace kvsim
