// kvril-sim smooth: drive-test logs through signal smoothing alone, and what
// the user would have seen.
#include <algorithm>
#include <deque>
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "ConfigEdit.h"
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

// The code further down asks for these options by name, so a name changed here has to change there
// too: from and to are read by CheckWindowTimes, PlotOptionsOf and CheckWindow, levels by
// PlotOptionsOf, the others by SmoothCommand.
const CommandSpec kSmooth{"smooth",
                          "LOG...",
                          "Replays drive-test logs through signal smoothing; measures what the user would have seen.",
                          std::string(kLogFormatHelp) + "\n\n" + kFigureDefinitions +
                              "\nExit status: 0 done, 2 bad input or usage (as tune).",
                          WithLibrary({SvgOption(),
                                       {"config", "FILE", "decode this feature configuration file first"},
                                       {"compare", "FILE",
                                        "replay the logs again under this feature file: its figures beside those of "
                                        "--config (or the built-in settings); the logs are read again, so none is -"},
                                       ThresholdsOption(),
                                       ColumnsOption(),
                                       ModesOption(),
                                       {"table", "", "print a row per measurement with its levels"},
                                       {"json", "", "print the figures as JSON instead of the report"},
                                       {"from", "TIME", "plot from this time (seconds, hh:mm[:ss] or a date); the plot's header gives the figures of the window"},
                                       {"to", "TIME", "plot up to this time"},
                                       {"levels", "", "add a panel of the levels over time to the plot"}}),
                          1,
                          1000,
                          {"drive/*.csv                              # the figures of every log, pooled",
                           "--config ril_feature_config.xml drive/*.csv   # with the settings of a feature file",
                           "--config now.xml --compare tuned.xml drive/*.csv   # two settings side by side",
                           "--columns 'time=When,lte=LTE dBm,mode=Tech' log.csv   # columns of other names",
                           "log.csv --svg plot.svg --from 10:00 --to 10:05 --levels   # a plot of five minutes"}};

// Goes through the slots and, within each, LTE before NR, the order JsonLog uses as well. The
// measured time comes from the raw series, and the level range from the number of thresholds: four
// thresholds part the scale into five levels, written "levels 0-4".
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
  // A log without a single stream still gets a line, so the section in the report is not blank.
  // PooledLines has no such line and can return nothing.
  if (lines.empty()) lines.push_back("no LTE or NR measurement");
  return lines;
}

// Pooled figures are kept per RAT and no longer by slot, so StreamName gets slot 0 just to have a
// name. No thresholds are printed here, as each slot can have had its own.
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
  // The caller has already cut the figures to the plotted window. Adding them to a RatFigures
  // merges the slots, which leaves at most one header line for each RAT.
  RatFigures window;
  window.Add(figures);
  std::vector<std::string> lines;
  for (int rat : {kRatLte, kRatNr}) {
    if (!window.has[rat]) continue;
    const SeriesFigures& lib = window.rat[rat].series[kSeriesLibrary];
    const SeriesFigures& hyst = window.rat[rat].series[kSeriesHysteresis];
    // The figure before each bracket is the library's and the one inside it the hysteresis
    // series'. Lag, missed and passed on are given for the library alone.
    lines.push_back(StreamName(0, rat) + " " + DurationText(lib.Hours()) + ", library (2 dB hysteresis): " +
                    "changes/h " + FigureText(lib, kChanges) + " (" + FigureText(hyst, kChanges) + "), over/h " +
                    FigureText(lib, kOver) + " (" + FigureText(hyst, kOver) + "), under/h " +
                    FigureText(lib, kUnder) + " (" + FigureText(hyst, kUnder) + "), drop lag p50 " +
                    FigureText(lib, kLagMedian) + ", p95 " + FigureText(lib, kLagP95) + ", missed " +
                    FigureText(lib, kMissed) + ", passed on " + FigureText(lib, kPassed));
  }
  return lines;
}

// Whatever is not kRatLte comes out as "nr", so call it with one of the two RAT constants only, as
// the loops here do.
const char* RatKey(int rat) { return rat == kRatLte ? "lte" : "nr"; }

// The field m.rats is a set of bits that serves as an index into ratWords: 0 is none, 1 LTE, 2 NR
// and 3 both. A value outside 0..3 would read past the array.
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
      // Thresholds are held without their minus sign, and the JSON gives them in dBm: a stored 110
      // is written as -110.
      for (int t : figures.thresholds[slot][rat]) thresholds.Push(-t);
      Json stream = Json::Object();
      stream.Set("slot", slot).Set("rat", RatKey(rat)).Set("thresholdsDbm", thresholds);
      // The object handed over already holds the slot, the RAT and the thresholds, so a stream of
      // a log says where it belongs. JsonPooled calls JsonStream without one, because there the
      // key names the RAT.
      streams.Push(JsonStream(figures.streams[slot][rat], stream));
    }
  }
  Json dropped = Json::Object();
  for (int rat : {kRatLte, kRatNr}) dropped.Set(RatKey(rat), log.modeDropped[rat]);
  Json out = Json::Object();
  out.Set("path", log.path).Set("measurements", figures.measurements);
    // A log timed in seconds has no clock start, and null says so. A reader of the JSON can tell
    // by it whether times of this log can be turned into dates.
    out.Set("start", !log.clockStartMs ? Json() : Json(FormatClock(*log.clockStartMs)));
  Json columns = Json::Object();
  // A role for which the log has no column has an empty header. It becomes null, so that it cannot
  // be mistaken for a column whose name is blank.
  for (const ColumnUse& use : log.columns) columns.Set(use.role, use.header.empty() ? Json() : Json(use.header));
  Json unused = Json::Array();
  for (const std::string& name : log.unused) unused.Push(name);
  out.Set("columns", columns).Set("unusedColumns", unused);
  out.Set("modes", JsonModes(log)).Set("modeDropped", dropped);
  return out.Set("streams", streams);
}

// A RAT without measurements has no key at all in the result, so a reader has to test for the key
// before using it.
Json JsonPooled(const RatFigures& pooled) {
  Json out = Json::Object();
  for (int rat : {kRatLte, kRatNr}) {
    if (pooled.has[rat]) out.Set(RatKey(rat), JsonStream(pooled.rat[rat]));
  }
  return out;
}

// The signalSmooth settings the replay ran under, as the library holds them.
Json JsonSettings(const ConfigApi& config, bool enabled) {
  // The values are asked of the library at the moment of the call, so the answer belongs to the
  // latest decode. SmoothCommand therefore calls this before ReplayCompared decodes the second
  // file over the first.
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

// The plot's window and panels on the first log's clock. The times are
// checked before the replay (a bad one stops the command at once) and put
// on the log's clock once the log is read.
PlotOptions PlotOptionsOf(const Args& args, std::optional<long long> clockStartMs) {
  PlotOptions options;
  options.clockStartMs = clockStartMs;
  options.levels = args.Has("levels");
  // A side that is not given keeps the default of PlotOptions, and the order is then tested
  // whichever sides were given. The test uses <=, so a window whose two ends are equal is refused
  // as well.
  if (args.Has("from")) options.fromMs = ParseWindowTime(args.Get("from"), clockStartMs, "from");
  if (args.Has("to")) options.toMs = ParseWindowTime(args.Get("to"), clockStartMs, "to");
  if (options.toMs <= options.fromMs) throw UsageError("--to must come after --from");
  return options;
}

// Only whether the text parses matters here; the values are dropped. Text is refused when it
// parses neither without a clock nor with one that starts at 0, and it is the second attempt's
// UsageError that reaches the user. Whether the time suits the log shows later, in PlotOptionsOf.
void CheckWindowTimes(const Args& args) {
  for (const char* option : {"from", "to"}) {
    if (!args.Has(option)) continue;
    try {
      ParseWindowTime(args.Get(option), std::nullopt, option);
    } catch (const UsageError&) {
      ParseWindowTime(args.Get(option), 0, option);  // a date, which a log of dates can take
    }
  }
}

// One log replayed as it is read.
struct LogPass {
  DriveLog log;  // all but its samples
  LogFigures figures;
  SummaryTally tally;
  // Both stay 0 when the log has no measurement, so look at figures.measurements before using
  // them, as CheckWindow does.
  long long firstMs = 0, lastMs = 0;  // of its measurements
  Transcript transcript;  // with `keep`: every measurement, for the plot
};

// Replays the log `reader` reads; the report gets the rows of the start
// events and, with `table`, a row per measurement with its levels, each in
// its place.
LogPass PlayLog(DriveLogReader& reader, const SmoothApi& smooth, Report& report, const LogSource& source,
                const std::vector<Event>& start, bool table, bool keep) {
  // The replay writes its start events into this string rather than into the report, so that
  // PlayLog can put them in front of the right row. The replay holds on to `events` and that
  // writes to `eventText`, so the three have to be declared in this order.
  std::ostringstream eventText;
  Report events(eventText, source);
  DriveLogReplay replay(smooth, events, start, keep);
  LogMeter meter(table);
  LogPass pass;
  // The events' rows, each with the number of the measurement it came before.
  std::deque<std::pair<size_t, std::string>> waiting;
  // Prints the waiting rows numbered up to and including `before`. The queue is filled in the
  // order of play, so its numbers rise and the loop can stop at the first one that is too large.
  auto showEvents = [&](size_t before) {
    for (; !waiting.empty() && waiting.front().first <= before; waiting.pop_front()) report.Verbatim(waiting.front().second);
  };
  size_t played = 0, shown = 0;
  auto showRows = [&] {
    for (const LogMeter::Row& row : meter.Rows()) {
      // Rows and events count measurements alike from 0. If a slot starts at the third
      // measurement, its events wait under the number 2 and come out just before the row numbered
      // 2, which is the third.
      showEvents(shown++);
      // The counter has just been raised, so 1 means the first row. The header thus follows the
      // events of the first slot, and a log without rows gets no header.
      if (shown == 1) report.Step(LevelTableHeader());
      report.Step(LevelRow(row));
    }
  };
  for (Sample sample; reader.Next(&sample);) {
    bool started = false;
    const Measurement& m = replay.Play(sample, &started);
    if (started) {
      // The meter has to learn the slot's levels before it is given the slot's first measurement
      // below.
      meter.StartSlot(m.slot, replay.Levels());
      waiting.emplace_back(played, eventText.str());  // the rows of the slot's start events
      // Emptied so that the next slot to start does not print this slot's events a second time.
      eventText.str("");
    }
    if (played++ == 0) pass.firstMs = m.timeMs;
    pass.lastMs = m.timeMs;
    pass.tally.Add(m);
    meter.Add(m);
    if (table) {
      showRows();
    } else {
      // `played` has already been raised past this measurement, so whatever waits is printed at
      // once. Without the table there are no rows to wait for.
      showEvents(played);
    }
  }
  // Ending the meter comes before the last showRows, so that rows it still held back get printed.
  // SIZE_MAX then lets out any events left over, whatever their number.
  meter.End();
  showRows();
  showEvents(SIZE_MAX);
  // Taken after the last Next, as the counts per mode and of dropped values belong to the whole
  // log. Finish below needs the path from it, so this line must stay first.
  pass.log = reader.Log();
  pass.figures = meter.Finish(pass.log.path);
  pass.transcript = replay.TakeResult();
  return pass;
}

// The plot's window must hold a measurement of the log.
void CheckWindow(const Args& args, const PlotOptions& plot, const LogPass& pass) {
  const DriveLog& log = pass.log;
  // The test is whether two spans overlap. A log running from 0 to 60000 ms with --from at 70000
  // fails, since its last time lies before the window. A log without measurements passes, as it
  // has no span to compare.
  if (pass.figures.measurements == 0 || (pass.lastMs >= plot.fromMs && pass.firstMs <= plot.toMs)) return;
  std::string window = (args.Has("from") ? "--from " + args.Get("from") : std::string()) +
                       (args.Has("from") && args.Has("to") ? " " : "") +
                       (args.Has("to") ? "--to " + args.Get("to") : std::string());
  throw UsageError(window + ": no measurement of " + log.path + " in that window; it runs from " +
                   TimeText(log, pass.firstMs) + " to " + TimeText(log, pass.lastMs));
}

// The logs and how to read them: each is read again for --compare.
struct LogReading {
  std::vector<std::string> paths;
  ColumnNames columns;
  ModeMap modes;
};

// The logs replayed under a second feature file.
struct Compared {
  std::vector<LogFigures> logs;
  RatFigures pooled;
  std::string store;  // the signalSmooth settings, as a line
  Json settings;
};

// The --compare file decoded over the built-in signalSmooth settings, not
// over those of --config, which a decode keeps for every key the file does
// not set; then every log replayed again.
Compared ReplayCompared(const std::string& file, const ItemValues& builtIn, const WorkDir& work,
                        const SmoothApi& smooth, const ConfigApi& config, const LogReading& reading,
                        const std::vector<Event>& start, Report& quiet, const LogSource& source) {
  std::string rel = std::string("cloud/") + kvril::kFeatureConfigPath;
  // The path is split at its last slash: for "cloud/a/b.xml", MakeDir gets "cloud/a" and "/b.xml"
  // is put behind the folder it returns.
  std::string target = work.MakeDir(rel.substr(0, rel.rfind('/'))) + rel.substr(rel.rfind('/'));
  WriteText(target, SetSignalSmoothItems("<rilFeatureConfig/>", builtIn, "the built-in settings", rel));
  // This decode puts the built-in values back into the library. It has to run before CopyIn, which
  // puts the user's file in the same place for the second decode.
  config.decode();
  work.CopyIn(file, rel);
  config.decode();
  Compared out{{}, {}, FeatureStoreLines(config, {})[0], JsonSettings(config, smooth.enabled())};
  for (const std::string& path : reading.paths) {
    DriveLogReader reader(path, reading.columns, reading.modes);
    // Uses the same start events as the first replay, so both runs begin from the same thresholds.
    // The report is a silent one, and neither table rows nor a transcript are wanted: just the
    // figures are kept.
    out.logs.push_back(PlayLog(reader, smooth, quiet, source, start, false, false).figures);
    out.pooled.Add(out.logs.back());
  }
  return out;
}

// Per stream, the library under each setting beside the series that do not
// depend on it.
std::vector<std::string> ComparedLines(const LogFigures& a, const LogFigures& b) {
  // Both arguments must be figures of the same log. Only `a` is asked which streams exist, because
  // the second replay reads the same measurements and so finds the same streams.
  std::vector<std::string> lines;
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      if (!a.has[slot][rat]) continue;
      lines.push_back(StreamName(slot, rat) + ": " + DurationText(a.streams[slot][rat].series[kSeriesRaw].Hours()) +
                      " measured");
      std::vector<std::string> table = ComparedTable(a.streams[slot][rat], b.streams[slot][rat]);
      lines.insert(lines.end(), table.begin(), table.end());
    }
  }
  return lines;
}

std::vector<std::string> ComparedPooledLines(const RatFigures& a, const RatFigures& b) {
  std::vector<std::string> lines;
  for (int rat : {kRatLte, kRatNr}) {
    if (!a.has[rat]) continue;
    lines.push_back(StreamName(0, rat) + " pooled: " + DurationText(a.rat[rat].series[kSeriesRaw].Hours()) +
                    " measured");
    std::vector<std::string> table = ComparedTable(a.rat[rat], b.rat[rat]);
    lines.insert(lines.end(), table.begin(), table.end());
  }
  return lines;
}

// Usage errors that need no log are raised first, before the library is loaded. Then the built-in
// settings are noted, --config is decoded and every log is replayed. The comparison comes after
// all of that because it changes the library's settings for good; the plot and the JSON are made
// from results kept earlier.
int SmoothCommand(const Args& args) {
  const LogReading reading{args.Positional(), ParseColumns(args.Get("columns")), ParseModes(args.Get("modes"))};
  const std::vector<std::string>& paths = reading.paths;
  if (args.Has("svg") && paths.size() > 1) throw UsageError("--svg plots one log; give one LOG");
  if (args.Has("compare") && std::find(paths.begin(), paths.end(), "-") != paths.end()) {
    throw UsageError("--compare replays each log twice, but standard input can be read only once: save it to a file");
  }
  std::vector<Event> start = StartThresholds(args.All("thresholds"));
  bool json = args.Has("json");
  bool svgOut = args.Has("svg") && args.Get("svg") == "-";
  if (svgOut && json) throw UsageError("--svg - and --json both write standard output: name a file for one of them");
  CheckWindowTimes(args);

  WorkDir work;
  HostSetup host = HostIn(work);
  if (args.Has("config")) work.CopyIn(args.Get("config"), std::string("cloud/") + kvril::kFeatureConfigPath);
  Session session(args, host, work.Path());
  SmoothApi smooth = BindSmooth(session.Lib());
  ConfigApi config = BindConfig(session.Lib());
  // A stream without a buffer drops what is written to it. With --json the report code runs as
  // usual and prints nothing, and the replay for --compare uses the same stream to stay silent.
  std::ostream none(nullptr);
  // With the plot on standard output, the report goes to standard error.
  Report report(json ? none : svgOut ? std::cerr : std::cout, session);
  std::string names;
  for (const std::string& path : paths) names += " " + path;
  report.Step("kvril-sim: smoothing" + names);
  smooth.init(0);
  smooth.init(1);
  // Read before the first config.decode(), while the library still holds its own values.
  // ReplayCompared writes them back as the ground for the second file.
  ItemValues builtIn;
  for (const char* key : kvril::xmlnames::kSignalKeys) {
    int value = 0;
    config.signalInt(key, &value);
    builtIn.emplace_back(key, std::to_string(value));
  }
  if (args.Has("compare")) ReadBytes(args.Get("compare"));  // a file that cannot be read stops it before the replay
  if (args.Has("config")) config.decode();
  std::string store = FeatureStoreLines(config, {})[0];
  Json settings = JsonSettings(config, smooth.enabled());
  report.Step({store, "smoothing switch   " + std::string(smooth.enabled() ? "on" : "off")});

  // Each log is read as it is replayed, so any length takes the same memory;
  // only the plot keeps its log's measurements.
  RatFigures pooled;
  std::vector<LogFigures> perLog;
  std::vector<DriveLog> logs;  // without their samples
  Json jsonLogs = Json::Array();
  PlotOptions plot;
  Transcript plotted;
  for (const std::string& path : paths) {
    report.Section(path);
    DriveLogReader reader(path, reading.columns, reading.modes);
    report.Step(ColumnLines(reader.Log()));
    // The last argument keeps every measurement in memory. That happens only with --svg, which was
    // limited above to a single log.
    LogPass pass = PlayLog(reader, smooth, report, session, start, args.Has("table"), args.Has("svg"));
    const DriveLog& log = pass.log;
    std::string from = !log.clockStartMs ? "" : ", from " + FormatClock(*log.clockStartMs);
    std::vector<std::string> lines{std::to_string(pass.figures.measurements) + " measurements" + from};
    for (const std::string& line : ModeLines(log.modes)) lines.push_back(line);
    for (const std::string& line : ModeDroppedLines(log)) lines.push_back(line);
    report.Step(lines);
    // True for the first log only, since `logs` grows at the end of the loop. A window that misses
    // the log therefore stops the command after one replay. The check runs even without --svg, if
    // --from or --to was given.
    if (logs.empty()) {
      plot = PlotOptionsOf(args, log.clockStartMs);
      CheckWindow(args, plot, pass);
      plotted = std::move(pass.transcript);
    }
    report.Summary(pass.tally);
    report.Section("What the user would have seen: " + log.path);
    report.Step(FigureLines(pass.figures));
    pooled.Add(pass.figures);
    // Has to come before the move below, which leaves pass.figures without its contents.
    jsonLogs.Push(JsonLog(log, pass.figures));
    perLog.push_back(std::move(pass.figures));
    logs.push_back(log);
  }
  // With one log the text report leaves the pooled section out. The JSON has its "pooled" object
  // in either case.
  if (logs.size() > 1) {
    report.Section("Pooled: " + std::to_string(logs.size()) + " logs");
    report.Step(PooledLines(pooled));
  }
  Compared compared;
  if (args.Has("compare")) {
    Report quiet(none, session);
    compared = ReplayCompared(args.Get("compare"), builtIn, work, smooth, config, reading, start, quiet, session);
    report.Section("Compared: A " + (args.Has("config") ? args.Get("config") : std::string("the built-in settings")) +
                   ", B " + args.Get("compare"));
    report.Step({"A " + store, "B " + compared.store});
    // One index serves all three lists, because ReplayCompared goes through the same paths in the
    // same order.
    for (size_t i = 0; i < logs.size(); ++i) {
      report.Step(logs[i].path + ":");
      report.Step(ComparedLines(perLog[i], compared.logs[i]));
    }
    if (logs.size() > 1) report.Step(ComparedPooledLines(pooled, compared.pooled));
  }
  if (args.Has("svg")) {
    // The figures are worked out again from the kept measurements between the two ends of the
    // window, whereas those in the report cover the whole log. The headline must be set before
    // PlotSvg is given the options.
    plot.headline = Headline(FiguresOf(paths.front(), plotted, plot.fromMs, plot.toMs));
    WriteText(args.Get("svg"), PlotSvg(plotted, "kvril-sim smooth " + paths.front(), plot));
    report.Step("plot written to " + args.Get("svg"));
  }
  if (!json) return 0;
  Json doc = JsonDocument("smooth");
  doc.Set("toolVersion", KVRIL_VERSION);
  doc.Set("config", args.Has("config") ? Json(args.Get("config")) : Json());
  doc.Set("settings", settings);
  doc.Set("logs", jsonLogs).Set("pooled", JsonPooled(pooled));
  if (args.Has("compare")) {
    Json logsB = Json::Array();
    // The log's own facts, such as its columns and modes, are those of the first reading. They do
    // not depend on the settings, so only the figures differ from the first list.
    for (size_t i = 0; i < logs.size(); ++i) logsB.Push(JsonLog(logs[i], compared.logs[i]));
    Json b = Json::Object().Set("config", args.Get("compare")).Set("settings", compared.settings);
    doc.Set("compare", b.Set("logs", logsB).Set("pooled", JsonPooled(compared.pooled)));
  }
  // The document goes out in one piece at the very end, so a failure before this point leaves no
  // half-written JSON on standard output.
  std::cout << doc.Dump();
  return 0;
}

}  // namespace

const Command kSmoothCommand{&kSmooth, SmoothCommand};

}  // namespace kvsim
