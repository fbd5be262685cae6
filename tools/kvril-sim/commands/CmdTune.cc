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

#include "Commands.h"
#include "CommonOptions.h"
#include "ConfigEdit.h"
#include "DriveLog.h"
#include "DriveLogPlay.h"
#include "Error.h"
#include "FigureTable.h"
#include "Text.h"
#include "Tune.h"
#include "formats/KvrCloudPaths.h"

namespace kvsim {
namespace {

const CommandSpec kTune{
    "tune",
    "LOG... [-j N]",
    "Searches the signalSmooth settings for the best trade-off on drive-test logs.",
    "Every setting of the grid is written to a feature file of its own, decoded through the library\n"
    "and the logs replayed under it, in worker processes (the library's state is process-wide), one\n"
    "per CPU this process may run on unless -j N says otherwise (-j 1: one after another in this\n"
    "process, each from both slots started afresh under its own file). Prints the current settings\n"
    "against the raw value, the 2 dB hysteresis and the 5-sample average, the best setting that meets\n"
    "the limits, and the trade-off table: the settings that no other beats on every figure of the\n"
    "objective and limits.\n"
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
                 {"json", "", "print the outcome as JSON"}}),
    1,
    1000,
    {"drive/*.csv --minimise over --max-changes hysteresis --max-lag-p95 10 --holdout 0.3",
     "drive/*.csv --config ril_feature_config.xml --write tuned.xml   # the file to push",
     "drive/*.csv -j 4 --json > tune.json      # four workers, figures as JSON"}};

const char* const kShortKeys[kTunedCount] = {"queue", "asc", "desc", "hold", "dRep", "aRep", "good"};
const char* const kBaselines[] = {"raw", "hysteresis", "average"};
constexpr int kMinQueueSize = 1;
constexpr int kMaxQueueSize = 64;

int FigureIndex(const std::string& name) {
  std::string n = name == "overstatement" ? "over" : name;
  for (int f = 0; f < kFigureCount; ++f) {
    if (n == kFigureNames[f]) return f;
  }
  return -1;
}

// A figure to compare by. Only the figures of drops may be missing for a
// good reason: with no sustained drop there is no lag to take and none
// missed, and that meets any limit. Any other missing figure (no
// measurement, or drops never shown) is the worst.
double Comparable(double value, int figure, double drops) {
  if (!std::isnan(value)) return value;
  bool ofDrops = figure == FigureIndex("lag-median") || figure == FigureIndex("lag-p95") ||
                 figure == FigureIndex("missed");
  return ofDrops && drops == 0 ? 0 : INFINITY;
}

struct Limit {
  int figure;
  double value;
  std::string source;  // "10", "hysteresis 38.2"
};

struct Plan {
  std::vector<std::vector<int>> grid;
  int objective;
  std::vector<Limit> limits;
  std::vector<int> front;  // the figures the trade-off table weighs
};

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

std::vector<Candidate> CandidatesOf(const std::vector<std::vector<int>>& grid) {
  std::vector<Candidate> out{Candidate{true, {}}};
  Setting s{};
  std::array<size_t, kTunedCount> at{};
  for (;;) {
    for (int k = 0; k < kTunedCount; ++k) s[k] = grid[k][at[k]];
    out.push_back(Candidate{false, s});
    int k = kTunedCount - 1;
    while (k >= 0 && ++at[k] == grid[k].size()) at[k--] = 0;
    if (k < 0) return out;
  }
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

bool Meets(const Outcome& o, const std::vector<Limit>& limits) {
  for (const Limit& l : limits) {
    if (Comparable(o.figures[0][kSeriesLibrary][l.figure], l.figure, o.drops[0]) > l.value + 1e-9) return false;
  }
  return true;
}

double Key(const Outcome& o, int figure) {
  return Comparable(o.figures[0][kSeriesLibrary][figure], figure, o.drops[0]);
}

bool Dominates(const Outcome& a, const Outcome& b, const std::vector<int>& dims) {
  bool better = false;
  for (int f : dims) {
    if (Key(a, f) > Key(b, f)) return false;
    better = better || Key(a, f) < Key(b, f);
  }
  return better;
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

// The setting that meets the limits with the least objective; ties go to
// the shorter lag, then to fewer changes. -1 for none.
int BestOf(const std::vector<Outcome>& outcomes, const Plan& plan) {
  auto rank = [&](size_t c) {
    return std::array<double, 3>{Key(outcomes[c], plan.objective), Key(outcomes[c], FigureIndex("lag-p95")),
                                 Key(outcomes[c], FigureIndex("changes"))};
  };
  int best = -1;
  for (size_t i = 1; i < outcomes.size(); ++i) {
    if (!Meets(outcomes[i], plan.limits)) continue;
    if (best < 0 || rank(i) < rank(static_cast<size_t>(best))) best = static_cast<int>(i);
  }
  return best;
}

// The settings no other beats on all of plan.front, one of each set of
// equal figures, by the objective. In lexicographic order of those figures
// a setting that beats another comes before it, so each is checked against
// the front found so far only.
std::vector<size_t> FrontOf(const std::vector<Outcome>& outcomes, const Plan& plan) {
  auto keys = [&](size_t c) {
    std::vector<double> k;
    for (int d : plan.front) k.push_back(Key(outcomes[c], d));
    return k;
  };
  std::vector<size_t> order;
  for (size_t i = 1; i < outcomes.size(); ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys(a) < keys(b); });
  std::vector<size_t> front;
  for (size_t i : order) {
    bool beaten = false;
    for (size_t f : front) beaten = beaten || Dominates(outcomes[f], outcomes[i], plan.front) || keys(f) == keys(i);
    if (!beaten) front.push_back(i);
  }
  return front;
}

std::string LimitText(const Plan& plan) {
  std::string text;
  for (const Limit& l : plan.limits) {
    text += (text.empty() ? "" : ", ") + std::string(kFigureNames[l.figure]) + " <= " + l.source;
  }
  return text;
}

struct Result {
  const std::vector<Outcome>& outcomes;
  int best;
  std::vector<size_t> front;
  bool holdout;
};

std::string JsonResult(const Result& r, const Plan& plan) {
  const Outcome& current = r.outcomes[0];
  std::string out = "{\"settings_tried\": " + std::to_string(r.outcomes.size() - 1) + ", \"objective\": \"" +
                    kFigureNames[plan.objective] + "\",\n \"current\": {\"setting\": " + JsonSetting(current.setting) +
                    ", \"figures\": " + JsonOutcome(current, 0, kSeriesLibrary) + "},\n";
  for (int s = 0; s < 3; ++s) out += std::string(" \"") + kBaselines[s] + "\": " + JsonOutcome(current, 0, s) + ",\n";
  if (r.holdout) {
    out += " \"holdout\": {\"current\": " + JsonOutcome(current, 1, kSeriesLibrary);
    for (int s = 0; s < 3; ++s) out += std::string(", \"") + kBaselines[s] + "\": " + JsonOutcome(current, 1, s);
    out += "},\n";
  }
  out += " \"best\": ";
  if (r.best < 0) {
    out += "null";
  } else {
    const Outcome& b = r.outcomes[static_cast<size_t>(r.best)];
    out += "{\"setting\": " + JsonSetting(b.setting) + ", \"figures\": " + JsonOutcome(b, 0, kSeriesLibrary) +
           (r.holdout ? ", \"holdout\": " + JsonOutcome(b, 1, kSeriesLibrary) : "") + "}";
  }
  out += ",\n \"front\": [";
  for (size_t i = 0; i < r.front.size(); ++i) {
    const Outcome& o = r.outcomes[r.front[i]];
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
  for (const std::string& row : BaselineRows(r.outcomes[0], set)) out += row + "\n";
  if (r.best >= 0) out += OutcomeRow("best", r.outcomes[static_cast<size_t>(r.best)], set);
  return out;
}

std::string TextResult(const Result& r, const Plan& plan, const std::string& heading,
                       const std::vector<std::string>& holdoutNames) {
  constexpr size_t kMaxRows = 25;
  std::string frontNames;
  for (int f : plan.front) frontNames += (frontNames.empty() ? "" : ", ") + std::string(kFigureNames[f]);
  std::string out = heading;
  for (int k = 0; k < kTunedCount; ++k) {
    out += Format("  %-5s %-22s", kShortKeys[k], kTunedKeys[k]);
    for (int v : plan.grid[k]) out += " " + std::to_string(v);
    out += "\n";
  }
  std::string limits = LimitText(plan);
  out += std::string(kUntunedHelp) + "\nobjective: least " + kFigureNames[plan.objective] +
         (limits.empty() ? "" : "; limits: " + limits) + "\n\n" + Comparison(r, 0);
  out += "\n== Trade-off: the settings no other beats on all of " + frontNames + " (" + std::to_string(r.front.size()) +
         ")\n" + TableHeader("limits") + "\n";
  for (size_t i = 0; i < r.front.size() && i < kMaxRows; ++i) {
    const Outcome& o = r.outcomes[r.front[i]];
    out += OutcomeRow(Meets(o, plan.limits) ? "met" : "-", o, 0);
  }
  if (r.front.size() > kMaxRows)
    out += "  ... " + std::to_string(r.front.size() - kMaxRows) + " more (--json lists them all)\n";
  if (!holdoutNames.empty()) {
    std::string names;
    for (const std::string& name : holdoutNames) names += (names.empty() ? "" : ", ") + name;
    out += "\n== Held out, not used in the choice: " + names + "\n" + Comparison(r, 1);
  }
  return out;
}

// The chosen setting: into the --config file as it stands, or as a file
// of the signalSmooth section alone.
// The comment says what made the choice, to find it again: the tool's
// version, the logs and the part held out, the objective and the limits.
void WriteChoice(const Args& args, const Plan& plan, const Setting& setting, const std::vector<std::string>& logs) {
  std::string limits = LimitText(plan);
  std::string names;
  for (const std::string& log : logs) names += (names.empty() ? "" : ", ") + log;
  std::string holdout = args.Has("holdout") ? " (holdout " + args.Get("holdout") + ")" : "";
  std::string chosen = "chosen by kvril-sim " KVRIL_VERSION " tune on " + names + holdout + ": least " +
                       std::string(kFigureNames[plan.objective]) + (limits.empty() ? "" : " with " + limits);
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

int TuneCommand(const Args& args) {
  std::vector<std::string> paths = args.Positional();
  int jobs = JobsOf(args, paths);
  ColumnNames columns = ParseColumns(args.Get("columns"));
  Plan plan;
  plan.grid = GridOf(args);
  plan.objective = FigureIndex(args.Get("minimise", "over"));
  if (plan.objective < 0) throw UsageError("--minimise " + args.Get("minimise") + ": not a figure (see --help)");
  std::string rat = args.Get("rat", "both");
  if (rat != "lte" && rat != "nr" && rat != "both") throw UsageError("--rat " + rat + ": expected lte, nr or both");

  TuneJob job;
  for (const std::string& path : paths) job.choice.push_back(ReadDriveLog(path, columns));
  if (args.Has("holdout")) SplitHoldout(args.Get("holdout"), columns, job.choice, job.holdout);
  job.rats = rat == "lte" ? 1 : rat == "nr" ? 2 : 3;
  RequireMeasurements(job.choice, job.rats);
  job.start = StartThresholds(args.All("thresholds"));
  std::vector<Candidate> candidates = CandidatesOf(plan.grid);

  WorkDir work;
  HostSetup host = HostIn(work);
  if (args.Has("config")) {
    work.CopyIn(args.Get("config"), std::string("cloud/") + kvril::kFeatureConfigPath);
    job.baseCloud = host.custRoot;
  }
  job.candidateDir = work.MakeDir("candidates");
  Session session(args, host, work.Path());
  job.session = &session;
  job.smooth = BindSmooth(session.Lib());
  job.config = BindConfig(session.Lib());
  std::vector<Outcome> outcomes = RunCandidates(job, candidates, jobs, isatty(STDERR_FILENO) != 0);
  if (!outcomes[0].enabled)
    throw ToolError("signal smoothing is off (signalSmoothSwitch or the run mode): nothing to tune");

  plan.limits = LimitsOf(args, outcomes[0]);
  plan.front = {plan.objective};
  for (const Limit& l : plan.limits) {
    if (std::find(plan.front.begin(), plan.front.end(), l.figure) == plan.front.end()) plan.front.push_back(l.figure);
  }
  if (plan.front.size() == 1) plan.front.push_back(plan.objective == 0 ? FigureIndex("over") : 0);
  Result result{outcomes, BestOf(outcomes, plan), FrontOf(outcomes, plan), !job.holdout.empty()};

  if (args.Has("write") && result.best >= 0)
    WriteChoice(args, plan, outcomes[static_cast<size_t>(result.best)].setting, paths);
  if (args.Has("json")) {
    std::cout << JsonResult(result, plan);
  } else {
    std::string heading =
        "kvril-sim tune: " + std::to_string(candidates.size() - 1) + " settings on " +
        std::to_string(job.choice.size()) + " log(s), " +
        (rat == "both"  ? "LTE and NR"
         : rat == "lte" ? "LTE"
                        : "NR") +
        ", " +
        (jobs == 1 ? std::string("one after another in this process") : std::to_string(jobs) + " worker processes") +
        "\n";
    for (const std::vector<DriveLog>* set : {&job.choice, &job.holdout}) {
      for (const DriveLog& log : *set) {
        for (const std::string& line : ModeDroppedLines(log)) heading += log.path + ": " + line + "\n";
      }
    }
    std::vector<std::string> holdoutNames;
    for (const DriveLog& log : job.holdout) holdoutNames.push_back(log.path);
    std::cout << TextResult(result, plan, heading, holdoutNames);
    if (args.Has("write") && result.best >= 0)
      std::cout << "\nsignalSmooth settings written to " << args.Get("write") << "\n";
  }
  if (result.best >= 0) return 0;
  std::cout.flush();
  std::cerr << "kvril-sim: no setting meets the limits " << LimitText(plan) << "\n";
  return 1;
}

}  // namespace

const Command kTuneCommand{&kTune, TuneCommand};

}  // namespace kvsim
