// kvril-sim smooth: drive-test logs through signal smoothing alone, and what
// the user would have seen.
#include <iostream>

#include "Commands.h"
#include "CommonOptions.h"
#include "DriveLog.h"
#include "DriveLogPlay.h"
#include "Error.h"
#include "FigureTable.h"
#include "Json.h"
#include "LevelTable.h"
#include "LogFigures.h"
#include "Lookups.h"
#include "Report.h"
#include "Session.h"
#include "Svg.h"
#include "Text.h"
#include "WorkDir.h"
#include "formats/KvrCloudPaths.h"
#include "formats/KvrCloudXmlNames.h"

namespace kvsim {
namespace {

const CommandSpec kSmooth{"smooth",
                          "LOG...",
                          "Replays drive-test logs through signal smoothing; measures what the user would have seen.",
                          std::string(kLogFormatHelp) + "\n\n" + kFigureDefinitions +
                              "\nExit status: 0 done, 2 bad input or usage (as tune).",
                          WithLibrary({SvgOption(),
                                       {"config", "FILE", "decode this feature configuration file first"},
                                       ThresholdsOption(),
                                       ColumnsOption(),
                                       ModesOption(),
                                       {"table", "", "print a row per measurement with its levels"},
                                       {"json", "", "print the figures as JSON instead of the report"},
                                       {"from", "TIME", "plot from this time (seconds, hh:mm[:ss] or a date); the plot's header gives the figures of the window"},
                                       {"to", "TIME", "plot up to this time"},
                                       {"levels", "", "add a panel of the levels over time to the plot"}}),
                          1,
                          1000};

std::vector<std::string> FigureLines(const LogFigures& log) {
  std::vector<std::string> lines;
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      if (!log.has[slot][rat]) continue;
      const std::vector<int>& t = log.thresholds[slot][rat];
      lines.push_back(StreamName(slot, rat) + ": " + DurationText(log.streams[slot][rat].series[kSeriesRaw].Hours()) +
                      " measured, levels 0-" + std::to_string(t.size()) + " at " + ThresholdText(t));
      std::vector<std::string> table = FigureTable(log.streams[slot][rat]);
      lines.insert(lines.end(), table.begin(), table.end());
    }
  }
  if (lines.empty()) lines.push_back("no LTE or NR measurement");
  return lines;
}

std::vector<std::string> PooledLines(const RatFigures& pooled) {
  std::vector<std::string> lines;
  for (int rat : {kRatLte, kRatNr}) {
    if (!pooled.has[rat]) continue;
    lines.push_back(StreamName(0, rat) + ": " + DurationText(pooled.rat[rat].series[kSeriesRaw].Hours()) + " measured");
    std::vector<std::string> table = FigureTable(pooled.rat[rat]);
    lines.insert(lines.end(), table.begin(), table.end());
  }
  return lines;
}

// The plot's header: per RAT, the library against the hysteresis, over the
// window plotted.
std::vector<std::string> Headline(const LogFigures& figures) {
  RatFigures window;
  window.Add(figures);
  std::vector<std::string> lines;
  for (int rat : {kRatLte, kRatNr}) {
    if (!window.has[rat]) continue;
    const SeriesFigures& lib = window.rat[rat].series[kSeriesLibrary];
    const SeriesFigures& hyst = window.rat[rat].series[kSeriesHysteresis];
    lines.push_back(StreamName(0, rat) + " " + DurationText(lib.Hours()) + ", library (2 dB hysteresis): " +
                    "changes/h " + FigureText(lib, kChanges) + " (" + FigureText(hyst, kChanges) + "), over/h " +
                    FigureText(lib, kOver) + " (" + FigureText(hyst, kOver) + "), under/h " +
                    FigureText(lib, kUnder) + " (" + FigureText(hyst, kUnder) + "), drop lag p50 " +
                    FigureText(lib, kLagMedian) + ", p95 " + FigureText(lib, kLagP95) + ", missed " +
                    FigureText(lib, kMissed) + ", passed on " + FigureText(lib, kPassed));
  }
  return lines;
}

const char* RatKey(int rat) { return rat == kRatLte ? "lte" : "nr"; }

Json JsonModes(const DriveLog& log) {
  const char* ratWords[] = {"none", "lte", "nr", "both"};
  Json modes = Json::Array();
  for (const ModeTally& m : log.modes) {
    Json mode = Json::Object();
    mode.Set("mode", m.text).Set("rows", m.rows).Set("rats", ratWords[m.rats]).Set("known", m.known);
    modes.Push(mode.Set("firstLine", m.firstLine));
  }
  return modes;
}

Json JsonLog(const DriveLog& log, const LogFigures& figures) {
  Json streams = Json::Array();
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      if (!figures.has[slot][rat]) continue;
      Json thresholds = Json::Array();
      for (int t : figures.thresholds[slot][rat]) thresholds.Push(-t);
      Json stream = Json::Object();
      stream.Set("slot", slot).Set("rat", RatKey(rat)).Set("thresholdsDbm", thresholds);
      streams.Push(JsonStream(figures.streams[slot][rat], stream));
    }
  }
  Json dropped = Json::Object();
  for (int rat : {kRatLte, kRatNr}) dropped.Set(RatKey(rat), log.modeDropped[rat]);
  Json out = Json::Object();
  out.Set("path", log.path).Set("measurements", figures.measurements);
  out.Set("start", !log.clockStartMs ? Json() : Json(FormatClock(*log.clockStartMs)));
  out.Set("modes", JsonModes(log)).Set("modeDropped", dropped);
  return out.Set("streams", streams);
}

Json JsonPooled(const RatFigures& pooled) {
  Json out = Json::Object();
  for (int rat : {kRatLte, kRatNr}) {
    if (pooled.has[rat]) out.Set(RatKey(rat), JsonStream(pooled.rat[rat]));
  }
  return out;
}

// The signalSmooth settings the replay ran under, as the library holds them.
Json JsonSettings(const ConfigApi& config, bool enabled) {
  Json settings = Json::Object();
  for (const char* key : kvril::xmlnames::kSignalKeys) {
    int value = 0;
    config.signalInt(key, &value);
    settings.Set(key, value);
  }
  return settings.Set("smoothingOn", enabled);
}

// A time of a log as it writes them: a date, or seconds.
std::string TimeText(const DriveLog& log, long long ms) {
  return !log.clockStartMs ? Format("%.3g s", static_cast<double>(ms) / 1000) : FormatClock(*log.clockStartMs + ms);
}

// The plot's window and panels, read before the replay so that a bad time
// stops the command at once.
PlotOptions PlotOptionsOf(const Args& args, const DriveLog& log) {
  PlotOptions options;
  options.clockStartMs = log.clockStartMs;
  options.levels = args.Has("levels");
  if (args.Has("from")) options.fromMs = ParseWindowTime(args.Get("from"), log.clockStartMs, "from");
  if (args.Has("to")) options.toMs = ParseWindowTime(args.Get("to"), log.clockStartMs, "to");
  if (options.toMs <= options.fromMs) throw UsageError("--to must come after --from");
  bool any = false;
  for (const Sample& sample : log.samples)
    any = any || (sample.timeMs >= options.fromMs && sample.timeMs <= options.toMs);
  if (!any && !log.samples.empty()) {
    std::string window = (args.Has("from") ? "--from " + args.Get("from") : std::string()) +
                         (args.Has("from") && args.Has("to") ? " " : "") +
                         (args.Has("to") ? "--to " + args.Get("to") : std::string());
    throw UsageError(window + ": no measurement of " + log.path + " in that window; it runs from " +
                     TimeText(log, log.samples.front().timeMs) + " to " + TimeText(log, log.samples.back().timeMs));
  }
  return options;
}

int SmoothCommand(const Args& args) {
  const std::vector<std::string>& paths = args.Positional();
  if (args.Has("svg") && paths.size() > 1) throw UsageError("--svg plots one log; give one LOG");
  ColumnNames columns = ParseColumns(args.Get("columns"));
  ModeMap modes = ParseModes(args.Get("modes"));
  std::vector<DriveLog> logs;
  for (const std::string& path : paths) logs.push_back(ReadDriveLog(path, columns, modes));
  std::vector<Event> start = StartThresholds(args.All("thresholds"));
  bool json = args.Has("json");
  bool svgOut = args.Has("svg") && args.Get("svg") == "-";
  if (svgOut && json) throw UsageError("--svg - and --json both write standard output: name a file for one of them");
  PlotOptions plot = PlotOptionsOf(args, logs.front());

  WorkDir work;
  HostSetup host = HostIn(work);
  if (args.Has("config")) work.CopyIn(args.Get("config"), std::string("cloud/") + kvril::kFeatureConfigPath);
  Session session(args, host, work.Path());
  SmoothApi smooth = BindSmooth(session.Lib());
  ConfigApi config = BindConfig(session.Lib());
  std::ostream none(nullptr);
  // With the plot on standard output, the report goes to standard error.
  Report report(json ? none : svgOut ? std::cerr : std::cout, session);
  std::string names;
  for (const std::string& path : paths) names += " " + path;
  report.Step("kvril-sim: smoothing" + names);
  smooth.init(0);
  smooth.init(1);
  if (args.Has("config")) config.decode();
  report.Step({FeatureStoreLines(config, {})[0], "smoothing switch   " + std::string(smooth.enabled() ? "on" : "off")});

  RatFigures pooled;
  Json jsonLogs = Json::Array();
  Transcript last;
  for (const DriveLog& log : logs) {
    std::string from = !log.clockStartMs ? "" : ", from " + FormatClock(*log.clockStartMs);
    report.Section(log.path + ": " + std::to_string(log.samples.size()) + " measurements" + from);
    std::vector<std::string> lines = ModeLines(log.modes);
    for (const std::string& line : ModeDroppedLines(log)) lines.push_back(line);
    if (!lines.empty()) report.Step(lines);
    last = PlayDriveLog(log, smooth, report, start, false);
    if (args.Has("table")) report.Step(LevelTable(last));
    report.Summary(last);
    LogFigures figures = FiguresOf(log.path, last);
    report.Section("What the user would have seen: " + log.path);
    report.Step(FigureLines(figures));
    pooled.Add(figures);
    jsonLogs.Push(JsonLog(log, figures));
  }
  if (logs.size() > 1) {
    report.Section("Pooled: " + std::to_string(logs.size()) + " logs");
    report.Step(PooledLines(pooled));
  }
  if (args.Has("svg")) {
    plot.headline = Headline(FiguresOf(paths.front(), last, plot.fromMs, plot.toMs));
    WriteText(args.Get("svg"), PlotSvg(last, "kvril-sim smooth " + paths.front(), plot));
    report.Step("plot written to " + args.Get("svg"));
  }
  if (!json) return 0;
  Json doc = JsonDocument("smooth");
  doc.Set("toolVersion", KVRIL_VERSION);
  doc.Set("config", args.Has("config") ? Json(args.Get("config")) : Json());
  doc.Set("settings", JsonSettings(config, smooth.enabled()));
  doc.Set("logs", jsonLogs).Set("pooled", JsonPooled(pooled));
  std::cout << doc.Dump();
  return 0;
}

}  // namespace

const Command kSmoothCommand{&kSmooth, SmoothCommand};

}  // namespace kvsim
