// kvril-sim smooth: drive-test logs through signal smoothing alone, and what
// the user would have seen.
#include <iostream>

#include "Commands.h"
#include "CommonOptions.h"
#include "DriveLog.h"
#include "DriveLogPlay.h"
#include "Error.h"
#include "FigureTable.h"
#include "LogFigures.h"
#include "Lookups.h"
#include "Report.h"
#include "Session.h"
#include "Svg.h"
#include "Text.h"
#include "WorkDir.h"
#include "formats/KvrCloudPaths.h"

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
                                       {"table", "", "print a row per measurement"},
                                       {"json", "", "print the figures as JSON instead of the report"},
                                       {"from", "TIME", "plot from this time (seconds, hh:mm[:ss] or a date)"},
                                       {"to", "TIME", "plot up to this time"},
                                       {"levels", "", "add a panel of the levels over time to the plot"}}),
                          1,
                          1000,
                          {"drive/*.csv                              # the figures of every log, pooled",
                           "--config ril_feature_config.xml drive/*.csv   # with the settings of a feature file",
                           "--columns 'time=When,lte=LTE dBm,mode=Tech' log.csv   # columns of other names",
                           "log.csv --svg plot.svg --from 10:00 --to 10:05 --levels   # a plot of five minutes"}};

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

// The plot's header: per RAT, the library against the hysteresis.
std::vector<std::string> Headline(const RatFigures& pooled) {
  std::vector<std::string> lines;
  for (int rat : {kRatLte, kRatNr}) {
    if (!pooled.has[rat]) continue;
    const SeriesFigures& lib = pooled.rat[rat].series[kSeriesLibrary];
    const SeriesFigures& hyst = pooled.rat[rat].series[kSeriesHysteresis];
    lines.push_back(StreamName(0, rat) + " " + DurationText(lib.Hours()) + ", library (2 dB hysteresis): " +
                    "changes/h " + FigureText(lib, "changes") + " (" + FigureText(hyst, "changes") + "), over/h " +
                    FigureText(lib, "over") + " (" + FigureText(hyst, "over") + "), drop lag p50 " +
                    FigureText(lib, "lag-median") + ", p95 " + FigureText(lib, "lag-p95") + ", missed " +
                    FigureText(lib, "missed") + ", passed on " + FigureText(lib, "passed"));
  }
  return lines;
}

std::string JsonLog(const DriveLog& log, const LogFigures& figures) {
  std::string streams;
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      if (!figures.has[slot][rat]) continue;
      std::string thresholds;
      for (int t : figures.thresholds[slot][rat]) thresholds += (thresholds.empty() ? "" : ", ") + std::to_string(-t);
      streams += std::string(streams.empty() ? "" : ",\n") + "      {\"slot\": " + std::to_string(slot) +
                 ", \"rat\": \"" + (rat == kRatLte ? "LTE" : "NR") + "\", \"thresholds_dbm\": [" + thresholds +
                 "],\n       \"series\": " + JsonSeries(figures.streams[slot][rat]) + "}";
    }
  }
  std::string start = log.clockStartMs < 0 ? "null" : JsonString(FormatClock(log.clockStartMs));
  return "    {\"path\": " + JsonString(log.path) + ", \"measurements\": " + std::to_string(figures.measurements) +
         ", \"start\": " + start + ", \"mode_dropped\": {\"LTE\": " + std::to_string(log.modeDropped[kRatLte]) +
         ", \"NR\": " + std::to_string(log.modeDropped[kRatNr]) + "}, \"streams\": [\n" + streams + "]}";
}

std::string JsonPooled(const RatFigures& pooled) {
  std::string out;
  for (int rat : {kRatLte, kRatNr}) {
    if (!pooled.has[rat]) continue;
    out += std::string(out.empty() ? "" : ",\n") + "    \"" + (rat == kRatLte ? "LTE" : "NR") +
           "\": " + JsonSeries(pooled.rat[rat]);
  }
  return "{\n" + out + "}";
}

// A time of a log as it writes them: a date, or seconds.
std::string TimeText(const DriveLog& log, long long ms) {
  return log.clockStartMs < 0 ? Format("%.3g s", static_cast<double>(ms) / 1000) : FormatClock(log.clockStartMs + ms);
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
  std::vector<DriveLog> logs;
  for (const std::string& path : paths) logs.push_back(ReadDriveLog(path, columns));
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
  std::string jsonLogs;
  Transcript last;
  for (const DriveLog& log : logs) {
    std::string from = log.clockStartMs < 0 ? "" : ", from " + FormatClock(log.clockStartMs);
    report.Section(log.path + ": " + std::to_string(log.samples.size()) + " measurements" + from);
    std::vector<std::string> dropped = ModeDroppedLines(log);
    if (!dropped.empty()) report.Step(dropped);
    last = PlayDriveLog(log, smooth, report, start, args.Has("table"));
    report.Summary(last);
    LogFigures figures = FiguresOf(log.path, last);
    report.Section("What the user would have seen: " + log.path);
    report.Step(FigureLines(figures));
    pooled.Add(figures);
    jsonLogs += (jsonLogs.empty() ? "" : ",\n") + JsonLog(log, figures);
  }
  if (logs.size() > 1) {
    report.Section("Pooled: " + std::to_string(logs.size()) + " logs");
    report.Step(PooledLines(pooled));
  }
  if (args.Has("svg")) {
    plot.headline = Headline(pooled);
    WriteText(args.Get("svg"), PlotSvg(last, "kvril-sim smooth " + paths.front(), plot));
    report.Step("plot written to " + args.Get("svg"));
  }
  if (json) std::cout << "{\"logs\": [\n" << jsonLogs << "],\n \"pooled\": " << JsonPooled(pooled) << "}\n";
  return 0;
}

}  // namespace

const Command kSmoothCommand{&kSmooth, SmoothCommand};

}  // namespace kvsim
