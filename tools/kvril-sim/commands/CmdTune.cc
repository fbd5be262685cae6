// kvril-sim tune: searches the signalSmooth settings for the best trade-off
// on drive-test logs, every candidate evaluated through the library.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "Commands.h"
#include "CommonOptions.h"
#include "ConfigEdit.h"
#include "DriveLog.h"
#include "DriveLogPlay.h"
#include "Error.h"
#include "FigureTable.h"
#include "Text.h"
#include "Choice.h"
#include "Progress.h"
#include "RadioLog.h"
#include "ShardFile.h"
#include "Tune.h"
#include "formats/KvrCloudPaths.h"

namespace kvsim {
namespace {

const CommandSpec kTune{
    "tune",
    "LOG... [-j N] | LOG... --shard I/N | --merge SHARD...",
    "Searches the signalSmooth settings for the best trade-off on drive-test logs.",
    "Every setting of the grid is written to a feature file of its own, decoded through the library\n"
    "and the logs replayed under it; what does not depend on the settings is taken once per log. The\n"
    "current settings run first in this process, then a pool of worker processes forked once, one\n"
    "per CPU this process may run on unless -j N says otherwise (-j 1: one after another in this\n"
    "process, each from both slots started afresh under its own file). Prints the current settings\n"
    "against the raw value, the 2 dB hysteresis and the 5-sample average, the best setting that meets\n"
    "the limits, and the trade-off table: the settings that no other beats on every figure of the\n"
    "objective and limits.\n"
    "The settings are generated as they are tried and only the trade-off front and the best are\n"
    "kept, so a grid of any size runs in the memory of its front.\n"
    "Past one machine: --shard I/N evaluates the grid's candidates I, I+N, I+2N, ... (of the\n"
    "candidates numbered from 1) and writes their outcomes as JSON lines to standard output;\n"
    "--merge SHARD... reads the N files and chooses from them exactly as one run would have, with\n"
    "the objective, limits, --write, --config and --json given to it (the logs, grid, --rat,\n"
    "--holdout, --thresholds and --columns come with the shards).\n"
    "With --log the library's lines are formatted as on a device but not shown (a search writes\n"
    "millions); without it they are not even formatted. The outcomes are the same either way.\n"
    "Progress goes to standard error: a bar on a terminal, else a line every few seconds.\n"
    "Exit status: 0 a setting meets the limits, 1 none does, 2 bad input or usage.\n\n"
    "FIGURE is changes, error, over (or overstatement), lag-median, lag-p95, missed or passed (see\n"
    "kvril-sim smooth --help); LIMIT a number (missed and passed in percent), or raw, hysteresis,\n"
    "average or current: that series' own figure. The default grid, changed key by key with --grid:\n"
    "  smoothQueueSize 1,4,8,12  quickAscendCriteria 1,3,6  quickDescendCriteria -3,-5,-8\n"
    "  quickDescendMaxNum 1,3,6,10  descendReportCriteria -2,-5,-8  ascendReportCriteria 0,2\n"
    "  GoodSignalThresh 100,105,110\n" +
        std::string(kUntunedHelp) + "\n\n" + kLogFormatHelp,
    WithLibrary({{"config", "FILE", "the feature configuration the settings start from"},
                 ThresholdsOption(),
                 ColumnsOption(),
                 {"jobs", "N", "worker processes at a time (also -j N; default: the CPUs this process may run on)"},
                 {"grid", "KEY=LIST", "the values tried for one setting, e.g. quickDescendMaxNum=1,2,3 (repeatable)"},
                 {"minimise", "FIGURE", "the figure of the library to make least (default: over)"},
                 {"max-changes", "LIMIT", "at most this many level changes per hour"},
                 {"max-error", "LIMIT", "at most this mean level error"},
                 {"max-over", "LIMIT", "at most this many level-seconds per hour over the reference"},
                 {"max-lag-median", "LIMIT", "at most this median drop lag, in seconds"},
                 {"max-lag-p95", "LIMIT", "at most this 95th-percentile drop lag, in seconds"},
                 {"max-missed", "LIMIT", "at most this share of drops not shown, in percent"},
                 {"max-passed", "LIMIT", "at most this share of measurements passed on, in percent"},
                 {"rat", "lte|nr|both", "the RATs whose figures count (default: both)"},
                 {"holdout", "FRACTION|FILE", "keep the last FRACTION of each log, or FILE, out of the choice"},
                 {"write", "FILE", "write the best setting as a ril_feature_config.xml with its signalSmooth section"},
                 {"json", "", "print the outcome as JSON"},
                 {"shard", "I/N", "evaluate shard I of N of the candidates; their outcomes as JSON lines"},
                 {"merge", "", "choose from the shard files given as arguments (made by --shard)"}}),
    1,
    1000};

const char* const kShortKeys[kTunedCount] = {"queue", "asc", "desc", "hold", "dRep", "aRep", "good"};
const char* const kBaselines[] = {"raw", "hysteresis", "average"};
constexpr int kMinQueueSize = 1;
constexpr int kMaxQueueSize = 64;

std::vector<int> ParseList(const std::string& text, const std::string& where) {
  std::vector<int> values;
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    try {
      values.push_back(static_cast<int>(ParseInt(Trim(item), -100000, 100000, "value", where)));
    } catch (const ToolError& e) {
      throw UsageError(e.what());
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values;
}

// The grid: the default one changed key by key with --grid.
std::vector<std::vector<int>> GridOf(const Args& args) {
  std::vector<std::vector<int>> grid(std::begin(kDefaultGrid), std::end(kDefaultGrid));
  for (const std::string& item : args.All("grid")) {
    size_t eq = item.find('=');
    std::string key = item.substr(0, eq);
    int k = static_cast<int>(std::find(std::begin(kTunedKeys), std::end(kTunedKeys), key) - std::begin(kTunedKeys));
    if (eq == std::string::npos || k == kTunedCount) {
      throw UsageError("--grid " + item +
                       ": expected KEY=LIST with KEY one of smoothQueueSize, quickAscendCriteria, "
                       "quickDescendCriteria, quickDescendMaxNum, descendReportCriteria, ascendReportCriteria, "
                       "GoodSignalThresh");
    }
    grid[k] = ParseList(item.substr(eq + 1), "--grid " + item);
    for (int v : grid[k]) {
      // The library bounds the window: a value past it would be tried as
      // written but act as the bound.
      if (k == 0 && (v < kMinQueueSize || v > kMaxQueueSize)) {
        throw UsageError("--grid " + item + ": smoothQueueSize " + std::to_string(v) + " is outside " +
                         std::to_string(kMinQueueSize) + ".." + std::to_string(kMaxQueueSize) +
                         ", the window the library keeps");
      }
    }
  }
  return grid;
}

// The limits against the current settings' outcome: a number, or the
// figure of a series (raw, hysteresis, average) or of the current settings.
std::vector<Limit> LimitsOf(const Args& args, const Outcome& current) {
  std::vector<Limit> limits;
  for (int f = 0; f < kFigureCount; ++f) {
    std::string option = std::string("max-") + kFigureNames[f];
    if (!args.Has(option)) continue;
    std::string text = args.Get(option);
    int series = -1;
    for (int s = 0; s < 3; ++s) series = text == kBaselines[s] ? s : series;
    if (text == "current") series = kSeriesLibrary;
    if (series >= 0) {
      double value = Comparable(current.figures[0][series][f], f, current.drops[0]);
      if (std::isinf(value)) {
        throw ToolError("--" + option + " " + text + ": " + text + " has no " + kFigureNames[f] +
                        " figure on these logs to limit by");
      }
      limits.push_back(Limit{f, value, text + " " + ValueText(value, kFigureNames[f])});
      continue;
    }
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') {
      throw UsageError("--" + option + " " + text + ": expected a number, raw, hysteresis, average or current");
    }
    if (f == FigureIndex("missed") || f == FigureIndex("passed")) value /= 100;  // given in percent
    limits.push_back(Limit{f, value, text});
  }
  return limits;
}

std::string FiguresRow(const double* figures) {
  std::string row;
  for (int f = 0; f < kFigureCount; ++f) row += Format(" %8s", ValueText(figures[f], kFigureNames[f]).c_str());
  return row;
}

std::string SettingRow(const Setting& s) {
  std::string row;
  for (int k = 0; k < kTunedCount; ++k) row += Format(" %5d", s[k]);
  return row;
}

std::string TableHeader(const char* first) {
  std::string row = Format("  %-11s", first);
  for (const char* k : kShortKeys) row += Format(" %5s", k);
  row += "  |";
  for (const char* f : {"changes/h", "error", "over/h", "lag p50", "lag p95", "missed", "passed"})
    row += Format(" %8s", f);
  return row;
}

std::vector<std::string> BaselineRows(const Outcome& current, int set) {
  std::vector<std::string> rows;
  rows.push_back(Format("  %-11s", "current") + SettingRow(current.setting) + "  |" +
                 FiguresRow(current.figures[set][kSeriesLibrary]));
  for (int s = 0; s < 3; ++s) {
    rows.push_back(Format("  %-11s", kBaselines[s]) + std::string(6 * kTunedCount, ' ') + "  |" +
                   FiguresRow(current.figures[set][s]));
  }
  return rows;
}

std::string JsonOutcome(const Outcome& o, int set, int series) {
  std::string out = "{";
  for (int f = 0; f < kFigureCount; ++f) {
    out += std::string(f == 0 ? "" : ", ") + "\"" + kFigureNames[f] + "\": " + JsonNumber(o.figures[set][series][f]);
  }
  return out + "}";
}

std::string JsonSetting(const Setting& s) {
  std::string out = "{";
  for (int k = 0; k < kTunedCount; ++k)
    out += std::string(k == 0 ? "" : ", ") + "\"" + kTunedKeys[k] + "\": " + std::to_string(s[k]);
  return out + "}";
}

// The logs held out: a file of its own, or the last fraction of each log.
void SplitHoldout(const std::string& value, const ColumnNames& columns, std::vector<DriveLog>& choice,
                  std::vector<DriveLog>& holdout) {
  if (std::filesystem::is_regular_file(value)) {
    holdout.push_back(ReadDriveLog(value, columns));
    return;
  }
  char* end = nullptr;
  double fraction = std::strtod(value.c_str(), &end);
  if (value.empty() || *end != '\0' || !(fraction > 0 && fraction < 1)) {
    throw UsageError("--holdout " + value + ": expected a fraction between 0 and 1, or a log file");
  }
  for (DriveLog& log : choice) {
    size_t keep = static_cast<size_t>(std::llround(static_cast<double>(log.samples.size()) * (1 - fraction)));
    DriveLog tail{log.path + " (last " + Format("%.0f%%", fraction * 100) + ")", {}, log.clockStartMs};
    tail.samples.assign(log.samples.begin() + static_cast<long>(keep), log.samples.end());
    log.samples.resize(keep);
    holdout.push_back(tail);
  }
}

// Nothing to choose by when the logs that choose hold no value of the RATs
// asked for: every figure would be missing.
void RequireMeasurements(const std::vector<DriveLog>& logs, int rats) {
  std::string names;
  for (const DriveLog& log : logs) {
    for (const Sample& s : log.samples) {
      for (int rat : {kRatLte, kRatNr}) {
        if (((rats >> rat) & 1) && s.rsrp[rat] != kAbsent) return;
      }
    }
    names += (names.empty() ? "" : ", ") + log.path;
  }
  const char* what = rats == 1 ? "LTE" : rats == 2 ? "NR" : "LTE or NR";
  throw ToolError(std::string("no ") + what + " measurements in " + names + ": nothing to tune by");
}

int JobsOf(const Args& args, std::vector<std::string>& paths) {
  long jobs = sysconf(_SC_NPROCESSORS_ONLN);
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) jobs = CPU_COUNT(&allowed);  // taskset, cgroups
  std::string given = args.Get("jobs");
  std::vector<std::string> logs;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] == "-j" && i + 1 < paths.size()) {
      given = paths[++i];
    } else if (paths[i].rfind("-j", 0) == 0 && paths[i].size() > 2) {
      given = paths[i].substr(2);
    } else {
      logs.push_back(paths[i]);
    }
  }
  paths = logs;
  if (paths.empty()) throw UsageError("tune needs at least one LOG (see: kvril-sim tune --help)");
  if (!given.empty()) {
    try {
      jobs = static_cast<long>(ParseInt(given, 1, 1024, "worker count", "-j"));
    } catch (const ToolError& e) {
      throw UsageError(e.what());
    }
  }
  return static_cast<int>(std::max(1L, jobs));
}

std::string LimitText(const Plan& plan) {
  std::string text;
  for (const Limit& l : plan.limits) {
    text += (text.empty() ? "" : ", ") + std::string(kFigureNames[l.figure]) + " <= " + l.source;
  }
  return text;
}

struct Result {
  const RunInfo& run;
  const Outcome& current;
  const std::optional<Ranked>& best;
  std::vector<Ranked> front;
};

std::string JsonResult(const Result& r, const Plan& plan) {
  const Outcome& current = r.current;
  bool holdout = !r.run.holdout.empty();
  std::string out = "{\"settings_tried\": " + std::to_string(r.run.candidates) + ", \"objective\": \"" +
                    kFigureNames[plan.objective] + "\",\n \"current\": {\"setting\": " + JsonSetting(current.setting) +
                    ", \"figures\": " + JsonOutcome(current, 0, kSeriesLibrary) + "},\n";
  for (int s = 0; s < 3; ++s) out += std::string(" \"") + kBaselines[s] + "\": " + JsonOutcome(current, 0, s) + ",\n";
  if (holdout) {
    out += " \"holdout\": {\"current\": " + JsonOutcome(current, 1, kSeriesLibrary);
    for (int s = 0; s < 3; ++s) out += std::string(", \"") + kBaselines[s] + "\": " + JsonOutcome(current, 1, s);
    out += "},\n";
  }
  out += " \"best\": ";
  if (!r.best) {
    out += "null";
  } else {
    const Outcome& b = r.best->outcome;
    out += "{\"setting\": " + JsonSetting(b.setting) + ", \"figures\": " + JsonOutcome(b, 0, kSeriesLibrary) +
           (holdout ? ", \"holdout\": " + JsonOutcome(b, 1, kSeriesLibrary) : "") + "}";
  }
  out += ",\n \"front\": [";
  for (size_t i = 0; i < r.front.size(); ++i) {
    const Outcome& o = r.front[i].outcome;
    out += std::string(i == 0 ? "\n" : ",\n") + "   {\"setting\": " + JsonSetting(o.setting) +
           ", \"figures\": " + JsonOutcome(o, 0, kSeriesLibrary) + "}";
  }
  return out + "]}\n";
}

std::string OutcomeRow(const char* label, const Outcome& o, int set) {
  return Format("  %-11s", label) + SettingRow(o.setting) + "  |" + FiguresRow(o.figures[set][kSeriesLibrary]) + "\n";
}

// The current settings, the other series and the best setting on one set.
std::string Comparison(const Result& r, int set) {
  std::string out = TableHeader("") + "\n";
  for (const std::string& row : BaselineRows(r.current, set)) out += row + "\n";
  if (r.best) out += OutcomeRow("best", r.best->outcome, set);
  return out;
}

// `how` says where the candidates ran ("3 worker processes").
std::string TextResult(const Result& r, const Plan& plan, const std::string& how) {
  constexpr size_t kMaxRows = 25;
  const RunInfo& run = r.run;
  std::string frontNames;
  for (int f : plan.front) frontNames += (frontNames.empty() ? "" : ", ") + std::string(kFigureNames[f]);
  std::string rats = run.rat == "both" ? "LTE and NR" : run.rat == "lte" ? "LTE" : "NR";
  std::string out = "kvril-sim tune: " + std::to_string(run.candidates) + " settings on " +
                    std::to_string(run.logs.size()) + " log(s), " + rats + ", " + how + "\n";
  for (const std::string& note : run.notes) out += note + "\n";
  for (int k = 0; k < kTunedCount; ++k) {
    out += Format("  %-5s %-22s", kShortKeys[k], kTunedKeys[k]);
    for (int v : run.grid[static_cast<size_t>(k)]) out += " " + std::to_string(v);
    out += "\n";
  }
  std::string limits = LimitText(plan);
  out += std::string(kUntunedHelp) + "\nobjective: least " + kFigureNames[plan.objective] +
         (limits.empty() ? "" : "; limits: " + limits) + "\n\n" + Comparison(r, 0);
  out += "\n== Trade-off: the settings no other beats on all of " + frontNames + " (" + std::to_string(r.front.size()) +
         ")\n" + TableHeader("limits") + "\n";
  for (size_t i = 0; i < r.front.size() && i < kMaxRows; ++i) {
    const Outcome& o = r.front[i].outcome;
    out += OutcomeRow(Meets(o, plan.limits) ? "met" : "-", o, 0);
  }
  if (r.front.size() > kMaxRows)
    out += "  ... " + std::to_string(r.front.size() - kMaxRows) + " more (--json lists them all)\n";
  if (!run.holdout.empty()) {
    std::string names;
    for (const std::string& name : run.holdout) names += (names.empty() ? "" : ", ") + name;
    out += "\n== Held out, not used in the choice: " + names + "\n" + Comparison(r, 1);
  }
  return out;
}

// The chosen setting: into the --config file as it stands, or as a file
// of the signalSmooth section alone.
void WriteChoice(const Args& args, const Plan& plan, const Setting& setting) {
  std::string limits = LimitText(plan);
  std::string chosen = "chosen by kvril-sim tune: least " + std::string(kFigureNames[plan.objective]) +
                       (limits.empty() ? "" : " with " + limits);
  if (!args.Has("config")) {
    WriteText(args.Get("write"),
              SettingXml(setting, "signalSmooth settings " + chosen +
                                      ". This file holds the signalSmooth section only: a decode of it keeps the "
                                      "phone's other settings as they are"));
    return;
  }
  std::string path = args.Get("config");
  std::ifstream in(path, std::ios::binary);
  std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw ToolError(path + ": cannot read");
  ItemValues items;
  for (int k = 0; k < kTunedCount; ++k) items.emplace_back(kTunedKeys[k], std::to_string(setting[k]));
  WriteText(args.Get("write"), SetSignalSmoothItems(xml, items, "signalSmooth items " + chosen, path));
}

// The objective, the limits (against the current settings' figures where
// they name a series) and the figures the trade-off weighs.
Plan PlanOf(const Args& args, const Outcome& current) {
  Plan plan;
  plan.objective = FigureIndex(args.Get("minimise", "over"));
  if (plan.objective < 0) throw UsageError("--minimise " + args.Get("minimise") + ": not a figure (see --help)");
  plan.limits = LimitsOf(args, current);
  plan.front = {plan.objective};
  for (const Limit& l : plan.limits) {
    if (std::find(plan.front.begin(), plan.front.end(), l.figure) == plan.front.end()) plan.front.push_back(l.figure);
  }
  if (plan.front.size() == 1) plan.front.push_back(plan.objective == 0 ? FigureIndex("over") : 0);
  return plan;
}

// The options of the choice, which a shard leaves to the merge.
std::vector<std::string> ChoiceOptions() {
  std::vector<std::string> names{"minimise", "write", "json"};
  for (const char* f : kFigureNames) names.push_back(std::string("max-") + f);
  return names;
}

// Prints the choice and writes it with --write; the exit status.
int Choose(const Args& args, const RunInfo& run, const Outcome& current, const Choice& choice, const Plan& plan,
           const std::string& how) {
  Result result{run, current, choice.Best(), choice.Front()};
  if (args.Has("write") && result.best) WriteChoice(args, plan, result.best->outcome.setting);
  if (args.Has("json")) {
    std::cout << JsonResult(result, plan);
  } else {
    std::cout << TextResult(result, plan, how);
    if (args.Has("write") && result.best) std::cout << "\nsignalSmooth settings written to " << args.Get("write") << "\n";
  }
  if (result.best) return 0;
  std::cout.flush();
  std::cerr << "kvril-sim: no setting meets the limits " << LimitText(plan) << "\n";
  return 1;
}

int MergeCommand(const Args& args) {
  for (const char* option : {"shard", "grid", "rat", "holdout", "thresholds", "columns", "jobs", "log"}) {
    if (args.Has(option)) throw UsageError(std::string("--") + option + " is not for --merge: it comes with the shards");
  }
  ShardSet shards(args.Positional());
  Plan plan = PlanOf(args, shards.Current());
  Choice choice(plan);
  shards.Outcomes([&](uint64_t candidate, const Outcome& outcome) { choice.Add(candidate, outcome); });
  return Choose(args, shards.Run(), shards.Current(), choice, plan,
                "merged from " + std::to_string(args.Positional().size()) + " shard(s)");
}

RunInfo RunInfoOf(const TuneJob& job, const Grid& grid, const std::string& rat) {
  RunInfo run;
  run.candidates = grid.Count();
  for (int k = 0; k < kTunedCount; ++k) run.grid.push_back(grid.Values(k));
  run.rat = rat;
  for (const DriveLog& log : job.choice) run.logs.push_back(log.path);
  for (const DriveLog& log : job.holdout) run.holdout.push_back(log.path);
  for (const std::vector<DriveLog>* set : {&job.choice, &job.holdout}) {
    for (const DriveLog& log : *set) {
      for (const std::string& line : ModeDroppedLines(log)) run.notes.push_back(log.path + ": " + line);
    }
  }
  return run;
}

int TuneCommand(const Args& args) {
  if (args.Has("merge")) return MergeCommand(args);
  std::vector<std::string> paths = args.Positional();
  int jobs = JobsOf(args, paths);
  std::optional<Shard> shard;
  if (args.Has("shard")) {
    shard = ParseShard(args.Get("shard"));
    for (const std::string& option : ChoiceOptions()) {
      if (args.Has(option)) throw UsageError("--" + option + " is for --merge: a shard only evaluates its candidates");
    }
  }
  ColumnNames columns = ParseColumns(args.Get("columns"));
  Grid grid(GridOf(args));
  if (!shard && FigureIndex(args.Get("minimise", "over")) < 0)
    throw UsageError("--minimise " + args.Get("minimise") + ": not a figure (see --help)");
  std::string rat = args.Get("rat", "both");
  if (rat != "lte" && rat != "nr" && rat != "both") throw UsageError("--rat " + rat + ": expected lte, nr or both");

  TuneJob job;
  for (const std::string& path : paths) job.choice.push_back(ReadDriveLog(path, columns));
  if (args.Has("holdout")) SplitHoldout(args.Get("holdout"), columns, job.choice, job.holdout);
  job.rats = rat == "lte" ? 1 : rat == "nr" ? 2 : 3;
  RequireMeasurements(job.choice, job.rats);
  job.start = StartThresholds(args.All("thresholds"));
  RunInfo run = RunInfoOf(job, grid, rat);

  WorkDir work;
  HostSetup host = HostIn(work);
  if (args.Has("config")) {
    work.CopyIn(args.Get("config"), std::string("cloud/") + kvril::kFeatureConfigPath);
    job.baseCloud = host.custRoot;
  }
  job.candidateDir = work.MakeDir("candidates");
  Session session(args, host, work.Path());
  // A search would print millions of lines: with --log they are only
  // formatted, so that the replay costs what it costs on a device.
  if (args.Has("log")) AttachRadioLog(session.Lib(), RadioLogMode::kFormat);
  job.session = &session;
  job.smooth = BindSmooth(session.Lib());
  job.config = BindConfig(session.Lib());
  PrepareJob(job);
  Outcome current = EvaluateCurrent(job);
  if (!current.enabled)
    throw ToolError("signal smoothing is off (signalSmoothSwitch or the run mode): nothing to tune");

  Shard share = shard.value_or(Shard{1, 1});
  ShardCandidates candidates(share, grid.Count());
  Progress progress("tune", "candidates", ShardCandidates::Size(share, grid.Count()), isatty(STDERR_FILENO) != 0);
  auto next = [&](uint64_t* candidate) { return candidates.Next(candidate); };
  if (shard) {
    std::cout << ShardHead(run, share) << OutcomeLine(0, current);
    uint64_t count = 0;
    RunCandidates(job, grid, jobs, next, [&](uint64_t candidate, const Outcome& outcome) {
      std::cout << OutcomeLine(candidate, outcome);
      ++count;
      progress.Step();
    });
    std::cout << ShardEnd(count);
    return 0;
  }
  Plan plan = PlanOf(args, current);
  Choice choice(plan);
  RunCandidates(job, grid, jobs, next, [&](uint64_t candidate, const Outcome& outcome) {
    choice.Add(candidate, outcome);
    progress.Step();
  });
  return Choose(args, run, current, choice, plan,
                jobs == 1 ? std::string("one after another in this process")
                          : std::to_string(jobs) + " worker processes");
}

}  // namespace

const Command kTuneCommand{&kTune, TuneCommand};

}  // namespace kvsim
