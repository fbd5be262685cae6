// Plays a scenario the way the daemon makes its calls: per measurement
// KvrIsSignalSmoothPropEnabled then KvrProcessSignalSmooth, and the events
// between them in time order (events first at equal times). Writes the
// report as it goes and keeps the transcript for the plot.
#ifndef KVRIL_TOOLS_SIM_SCENARIOPLAYER_H
#define KVRIL_TOOLS_SIM_SCENARIOPLAYER_H

#include <utility>
#include <vector>

#include "Api.h"
#include "Events.h"
#include "Report.h"
#include "Trace.h"
#include "Transcript.h"

namespace kvsim {

// The functions events other than the smoothing ones use.
struct DeviceApis {
  BandApi band;
  OnsApi ons;
  PhyApi phy;
  FrameApi frame;
  ChipsetApi chipset;
  PropertyApi properties;
};

// One measurement as the daemon makes it: the switch query, then smoothing
// when the switch is on (off: the raw values are passed on as they are).
struct SmoothResult {
  bool smoothed;
  int32_t reported[2];
  bool needReport;
  int smoothCycle;  // -1 when not smoothed
};
SmoothResult SmoothMeasurement(const SmoothApi& smooth, const Sample& sample);

class ScenarioPlayer {
 public:
  // `device` may be null when the scenario has only smoothing events.
  ScenarioPlayer(Report& report, const SmoothApi& smooth, const DeviceApis* device)
      : report_(report), smooth_(smooth), device_(device) {}

  // May be called again to go on from where the last call left off.
  void Play(const std::vector<Sample>& samples, const std::vector<Event>& events);
  // One measurement, then one event, for a caller that reads its scenario
  // as it plays it: the measurement as made.
  const Measurement& PlaySample(const Sample& sample);
  void PlayEvent(const Event& event) { Apply(event); }
  // Whether the report gets a row per measurement (the default).
  void ShowRows(bool rows) { rows_ = rows; }
  // Whether the transcript keeps the measurements (the default): not for a
  // caller that takes each as it is made.
  void KeepMeasurements(bool keep) { keep_ = keep; }
  // The levels a slot's RAT was last handed; empty before any.
  const std::vector<int>& Thresholds(int slot, int rat) const { return thresholds_[slot][rat]; }
  const Transcript& Result() const { return transcript_; }
  // The transcript moved out, for a caller done with the player: a long
  // log's transcript is not held twice. The player holds none after it.
  Transcript TakeResult() { return std::move(transcript_); }

 private:
  void Apply(const Event& event);
  std::vector<std::string> SetThresholds(const Event& event);
  std::vector<std::string> DeviceEvent(const Event& event);

  Report& report_;
  const SmoothApi& smooth_;
  const DeviceApis* device_;
  std::vector<int> thresholds_[2][2];
  bool rows_ = true;
  bool keep_ = true;
  Measurement last_{};
  bool headed_ = false;  // the table's header is shown once, before the first Play's events
  Transcript transcript_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_SCENARIOPLAYER_H
