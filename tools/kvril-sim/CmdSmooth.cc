// kvril-sim smooth: a signal trace through signal smoothing alone.
#include <iostream>

#include "Commands.h"
#include "Error.h"
#include "Lookups.h"
#include "Player.h"
#include "Report.h"
#include "Svg.h"
#include "Text.h"

namespace kvsim {
namespace {

// "0:3,4,128,118,108,98" as a thresholds event at the start.
Event ThresholdOption(const std::string& value) {
  std::string where = "--thresholds " + value;
  size_t colon = value.find(':');
  if (colon == std::string::npos) throw UsageError(where + ": expected SLOT:LIST");
  std::vector<std::string> words{"thresholds", value.substr(0, colon)};
  std::string list = value.substr(colon + 1);
  // The bound is <= so that an empty item after a final comma still reaches ParseEvent() instead
  // of being dropped: "3," gives "3" and an empty word. For "0:3,4" the words are thresholds, 0, 3
  // and 4.
  for (size_t start = 0; start <= list.size();) {
    size_t comma = list.find(',', start);
    words.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ParseEvent(0, words, where);
}

}  // namespace

int RunSmooth(const Args& args) {
  const std::string& tracePath = args.Positional()[0];
  std::vector<Sample> samples = ReadTrace(tracePath);
  std::vector<Event> events;
  for (const std::string& value : args.All("thresholds")) events.push_back(ThresholdOption(value));
  if (!samples.empty()) {
    // The options were parsed with time 0; moved to the first sample, they apply from the start of
    // a trace that begins at, say, 5000 ms. An empty trace has no first sample, so its events stay
    // as parsed.
    for (Event& event : events) event.timeMs = samples.front().timeMs;
  }

  WorkDir work;
  HostSetup host = HostIn(work);
  if (args.Has("config")) work.CopyIn(args.Get("config"), "cloud/cellular_cloud/brook/ril_feature_config.xml");
  Session session(args, host, work.Path());
  SmoothApi smooth = BindSmooth(session.Lib());
  ConfigApi config = BindConfig(session.Lib());
  Report report(std::cout, session);
  report.Step("kvril-sim: smoothing " + tracePath);
  smooth.init(0);
  smooth.init(1);
  // Decoding follows the initialisation of both slots and precedes the switch line below, so that
  // line shows the state the trace is played under.
  if (args.Has("config")) config.decode();
  report.Step({FeatureStoreLines(config, {})[0], "smoothing switch   " + std::string(smooth.enabled() ? "on" : "off")});

  report.Section("Trace: " + std::to_string(samples.size()) + " measurements");
  Player player(report, smooth, nullptr);
  // The summary and the plot are both taken from player.Result(), so they have to come after this
  // call.
  player.Play(samples, events);
  report.Summary(player.Result());
  if (args.Has("svg")) {
    WriteText(args.Get("svg"), PlotSvg(player.Result(), "kvril-sim smooth " + tracePath));
    report.Step("plot written to " + args.Get("svg"));
  }
  return 0;
}

}  // namespace kvsim
