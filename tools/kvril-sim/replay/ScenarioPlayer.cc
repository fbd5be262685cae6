/*
 * Drives the library through a scenario by merging samples and events on time. A sample is
 * smoothed, graded against its slot's current thresholds, then passed to the transcript and the
 * report; an event goes through Apply, which acts on the library and reports the resulting lines.
 * The thresholds_ table links the two paths: SetThresholds fills it and PlaySample reads it, so a
 * threshold event affects only the levels of later samples.
 */
#include "ScenarioPlayer.h"

#include "Error.h"
#include "Lookups.h"

namespace kvsim {
namespace {

constexpr int kRatTypeLte = 3;
constexpr int kRatTypeNr = 6;
// Indexed by kRatLte and kRatNr, so the order must match them.
const char* const kRatNames[] = {"LTE", "NR"};

// Values are held as positive magnitudes, so {80, 95} prints as "-80 -95".
std::string Dbm(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += (text.empty() ? "" : " ") + std::to_string(-v);
  return text;
}

std::string NitzProperty(int slot) { return slot == 0 ? "persist.radio.nitz_kv_name" : "persist.radio.nitz_kv_name1"; }

std::string PropertyText(const PropertyApi& api, const std::string& name) {
  char value[92] = {};
  api.get(name.c_str(), value, "");
  return name + " = \"" + value + "\"";
}

}  // namespace

SmoothResult SmoothMeasurement(const SmoothApi& smooth, const Sample& sample) {
  SmoothResult r{smooth.enabled(), {sample.rsrp[0], sample.rsrp[1]}, true, -1};
  // With the switch off the raw values stand, needReport stays true and the cycle stays -1.
  if (!r.smoothed) return r;
  KvrRilSignalStrength signal{sample.rsrp[kRatLte], sample.rsrp[kRatNr], false, 0};
  smooth.process(signal, sample.slot);
  r.reported[kRatLte] = signal.lteRsrp;
  r.reported[kRatNr] = signal.nrSsRsrp;
  r.needReport = signal.needReport;
  r.smoothCycle = signal.smoothCycle;
  return r;
}

void ScenarioPlayer::Play(const std::vector<Sample>& samples, const std::vector<Event>& events) {
  if (rows_ && !headed_) report_.MeasurementHeader();
  headed_ = headed_ || rows_;
  if (keep_) transcript_.measurements.reserve(transcript_.measurements.size() + samples.size());
  size_t next = 0;
  // Both lists must already be in time order. With events at 1000 and 1500 and samples at 1000 and
  // 2000, each event is applied just before the sample of the same position; events past the last
  // sample follow the loop.
  for (const Sample& sample : samples) {
    while (next < events.size() && events[next].timeMs <= sample.timeMs) Apply(events[next++]);
    PlaySample(sample);
  }
  while (next < events.size()) Apply(events[next++]);
}

const Measurement& ScenarioPlayer::PlaySample(const Sample& sample) {
  SmoothResult r = SmoothMeasurement(smooth_, sample);
  Measurement m{sample.timeMs,
                sample.slot,
                {sample.rsrp[0], sample.rsrp[1]},
                {r.reported[0], r.reported[1]},
                {-1, -1},
                {-1, -1},
                r.smoothed,
                r.needReport,
                r.smoothCycle};
  for (int rat : {kRatLte, kRatNr}) {
    m.rawLevel[rat] = LevelOf(Thresholds(m.slot, rat), m.raw[rat]);
    m.level[rat] = LevelOf(Thresholds(m.slot, rat), m.reported[rat]);
  }
  if (keep_) transcript_.measurements.push_back(m);
  if (rows_) report_.MeasurementRow(m);
  // The returned reference points at last_, which the next call overwrites.
  last_ = m;
  return last_;
}

void ScenarioPlayer::Apply(const Event& event) {
  std::vector<std::string> lines;
  std::string slot = std::to_string(event.slot);
  if (event.kind == "thresholds") {
    lines = SetThresholds(event);
  } else if (event.kind == "clear") {
    smooth_.clear(event.slot);
    lines = {"clear slot " + slot + ": smoothing history forgotten"};
    transcript_.markers.push_back(Marker{event.timeMs, event.slot, "clear"});
  } else if (device_ == nullptr) {
    throw ToolError(event.where + ": a '" + event.kind + "' event needs a whole device (kvril-sim run)");
  } else {
    lines = DeviceEvent(event);
  }
  report_.EventRow(event.timeMs, lines);
}

std::vector<std::string> ScenarioPlayer::SetThresholds(const Event& event) {
  const std::vector<int>& list = event.numbers;
  // The library gets the whole list as it came; the parse below only builds the player's own copy
  // and the report lines.
  smooth_.setThresholds(list, event.slot);
  std::vector<std::string> lines{"thresholds slot " + std::to_string(event.slot) + ":"};
  size_t i = 0;
  // The list is a run of groups: type, count, then that many values. From {3, 4, 80, 90, 100, 110,
  // 6, ...} the first pass stores four LTE values and moves i to 6, where the next type stands.
  while (i + 1 < list.size()) {
    int type = list[i];
    int count = list[i + 1];
    // The loop condition keeps the subtraction from wrapping, and the sign test must come before
    // the cast. {3, 4, 80, 90} leaves 2 entries for a count of 4, so parsing stops; groups stored
    // earlier stay.
    if (count < 0 || static_cast<size_t>(count) > list.size() - i - 2) {
      lines.push_back("  entry " + std::to_string(i) + ": a group of " + std::to_string(count) +
                      " runs past the end of the list; the rest is not read");
      break;
    }
    std::vector<int> values(list.begin() + static_cast<long>(i) + 2, list.begin() + static_cast<long>(i) + 2 + count);
    // Advances before the checks below, so a skipped or refused group still leads on to the next
    // one.
    i += 2 + static_cast<size_t>(count);
    int rat = type == kRatTypeLte ? kRatLte : type == kRatTypeNr ? kRatNr : -1;
    if (rat < 0) {
      lines.push_back("  RAT type " + std::to_string(type) + " is neither 3 (LTE) nor 6 (NR): group skipped");
    } else if (count != 4 && count != 5) {
      lines.push_back(std::string("  ") + kRatNames[rat] + ": " + std::to_string(count) +
                      " values, not 4 or 5: refused");
    } else {
      thresholds_[event.slot][rat] = values;
      transcript_.thresholds.push_back(ThresholdSet{event.timeMs, event.slot, rat, values});
      lines.push_back(std::string("  ") + kRatNames[rat] + " levels 0-" + std::to_string(count) + ", boundaries " +
                      Dbm(values) + " dBm");
    }
  }
  if (lines.size() == 1) lines[0] += " no threshold group";
  return lines;
}

// Relies on Apply having checked device_ and on the event carrying the words its kind needs. A
// kind that matches no branch is taken as a chipset parameter look-up.
std::vector<std::string> ScenarioPlayer::DeviceEvent(const Event& event) {
  const DeviceApis& api = *device_;
  std::string slot = std::to_string(event.slot);
  if (event.kind == "exceptional") {
    smooth_.exceptional(event.slot);
    transcript_.markers.push_back(Marker{event.timeMs, event.slot, "exceptional"});
    return {"exceptional slot " + slot + ": history forgotten",
            "  " + PropertyText(api.properties, "persist.radio.nr.signalstrength" + slot),
            "  " + PropertyText(api.properties, "persist.radio.lte.signalstrength" + slot)};
  }
  if (event.kind == "device") {
    transcript_.markers.push_back(Marker{event.timeMs, -1, event.words[0] + " " + event.words[1]});
    return DeviceEventLines(api.phy, event.words[0], event.words[1]);
  }
  if (event.kind == "ons") return {OnsLine(api.ons, event.words[0])};
  if (event.kind == "band") return {BandLine(api.band, event.arfcn)};
  if (event.kind == "nitz") {
    // The presence of a second word means a scan, whatever the word says.
    bool scan = event.words.size() > 1;
    api.ons.updateNitz(event.words[0] == "on", scan ? 1 : 0, event.slot);
    return {"nitz slot " + slot + " " + event.words[0] + (scan ? " during a scan" : "") + ": " +
            PropertyText(api.properties, NitzProperty(event.slot))};
  }
  if (event.kind == "cloud") return CloudDataLines(api.frame, event.words[0], event.words[1]);
  return {ChipsetParamLine(api.chipset, event.words[0])};
}

}  // namespace kvsim
