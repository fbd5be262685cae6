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
  const std::vector<int>* found = rat == kRatLte ? &kAndroidLteThresholds : &kAndroidNrThresholds;
  for (const ThresholdSet& set : transcript.thresholds) {
    if (set.slot == slot && set.rat == rat) found = &set.values;
  }
  return *found;
}

LogFigures FiguresOf(const std::string& path, const Transcript& transcript, long long fromMs, long long toMs) {
  LogFigures out;
  out.path = path;
  out.measurements = transcript.measurements.size();
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      std::vector<StreamPoint> points = StreamOf(transcript, slot, rat);
      bool measured = false;
      for (const StreamPoint& p : points) measured = measured || (p.raw != kAbsent && p.timeMs >= fromMs && p.timeMs <= toMs);
      if (!measured) continue;
      out.has[slot][rat] = true;
      out.thresholds[slot][rat] = LevelThresholds(transcript, slot, rat);
      out.streams[slot][rat] = MeasureStream(points, out.thresholds[slot][rat], fromMs, toMs);
    }
  }
  return out;
}

LogBasis BasisOfLog(const std::vector<Sample>& samples, const Transcript& start) {
  LogBasis out;
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      std::vector<StreamPoint> points;
      bool measured = false;
      for (const Sample& s : samples) {
        if (s.slot != slot) continue;
        points.push_back(StreamPoint{s.timeMs, s.rsrp[rat], s.rsrp[rat], true});
        measured = measured || s.rsrp[rat] != kAbsent;
      }
      if (!measured) continue;
      out.has[slot][rat] = true;
      out.streams[slot][rat] = BasisOf(points, LevelThresholds(start, slot, rat));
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
