// Plays a scenario the way the daemon makes its calls: per measurement
// KvrIsSignalSmoothPropEnabled then KvrProcessSignalSmooth, and the events
// between them in time order (events first at equal times). Writes the
// report as it goes and keeps the transcript for the plot.
#ifndef KVRIL_TOOLS_SIM_SCENARIOPLAYER_H
#define KVRIL_TOOLS_SIM_SCENARIOPLAYER_H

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

class ScenarioPlayer {
 public:
  // `device` may be null when the scenario has only smoothing events.
  ScenarioPlayer(Report& report, const SmoothApi& smooth, const DeviceApis* device)
      : report_(report), smooth_(smooth), device_(device) {}

  void Play(const std::vector<Sample>& samples, const std::vector<Event>& events);
  // Whether the report gets a row per measurement (the default).
  void ShowRows(bool rows) { rows_ = rows; }
  const Transcript& Result() const { return transcript_; }

 private:
  void Measure(const Sample& sample);
  void Apply(const Event& event);
  std::vector<std::string> SetThresholds(const Event& event);
  std::vector<std::string> DeviceEvent(const Event& event);
  const std::vector<int>& ThresholdsOf(int slot, int rat) const { return thresholds_[slot][rat]; }

  Report& report_;
  const SmoothApi& smooth_;
  const DeviceApis* device_;
  std::vector<int> thresholds_[2][2];
  bool rows_ = true;
  Transcript transcript_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_SCENARIOPLAYER_H
